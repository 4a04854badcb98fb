// Numeric expressions (operator precedence with an operator and a value stack) and string
// expressions. Values are single precision; overflow, division by zero and invalid operations
// are errors, found from the operands and the result rather than the floating-point status so
// that both builds agree.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "world_number.h"
#include "world_run.h"

namespace vk::engine {

namespace {

// These two share the operator stack's number space with the tokens, so they must differ from
// every operator token. ApplyOperator also relies on kUnaryMinus being the highest operator it can
// run.
constexpr uint8_t kUnaryMinus = 37;
constexpr uint8_t kEndMarker = 38;
// 24 one bits, the longest run of ones a float holds exactly. The logical complement keeps the
// same 24 bits, so NOT turns 0 into this value and this value into 0.
constexpr float kTrue = 16777215.0f;

// Higher binds tighter. The tests are ranges over the token numbers, each taking what the lines
// above left, so neither the lines nor the tokens can be reordered freely. The open parenthesis
// ranks lowest, which stops every reduction at it.
int Precedence(uint8_t op) {
  if (op == kTokPower) return 6;
  if (op <= kTokDivide) return 5;
  if (op <= kTokCaret) return 2;
  if (op <= kTokShiftRight) return 7;
  if (op <= kTokGreater) return 3;
  if (op == kTokCloseParen) return 1;
  if (op <= kTokPlus) return 4;
  if (op <= kTokExp) return 8;
  if (op == kTokOpenParen) return 0;
  if (op == kUnaryMinus) return 8;
  return 1;  // end marker
}

bool IsUnary(uint8_t op) { return (op >= kTokTilde && op <= kTokExp) || op == kUnaryMinus; }

}  // namespace

// Alternates between expecting an operand and expecting an operator, which is how one minus token
// can mean negation or subtraction. Operators wait on a stack until one of lower or equal rank
// arrives: in 2 + 3 * 4 the end marker applies the product, then the sum, giving 14. The result is
// left in value_, or in str_ for a string, with stringFlag_ telling which.
bool WorldRun::EvaluateExpression(bool allowString) {
  operatorCount_ = valueCount_ = 0;
  bool first = true;
  for (;;) {
    // Operand position.
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    // The first token decides the type, so a string after a numeric start, as in 5 + "a", is an
    // error.
    if (first && allowString && (t == kTokString || (t == kTokVariable && stringFlag_)))
      return EvaluateStringExpression(t);
    first = false;
    if (EndsExpression(t)) {
      if (operatorCount_ == 0 && valueCount_ == 0)
        return Fail(allowString ? kErrExpressionExpected : kErrNumericExpressionExpected);
      return Fail(kErrOperandExpected);
    }
    if (t >= kTokMinus && t <= kTokOpenParen) {
      if (t == kTokPlus) continue;
      if (operatorCount_ >= 40) return Fail(kErrExpressionTooComplex);
      // Prefix operators are pushed without reducing, because their operand is still to come. They
      // are applied from the inside out: minus SQRT 4 takes the root first and gives -2.
      operators_[operatorCount_++] = t == kTokMinus ? kUnaryMinus : static_cast<uint8_t>(t);
      continue;
    }
    if (t <= kTokCloseParen) return Fail(kErrInvalidOperator);
    if (t == kTokUnknownName) return Fail(kErrUndefinedName);
    if (t == kTokString) return Fail(kErrInvalidQuotedString);
    if (t != kTokNumber && t != kTokVariable && t != kTokGlobalName) return Fail(kErrInvalidReservedWord);
    if (t == kTokVariable && stringFlag_) return Fail(kErrStringNameInNumericExpression);
    if (valueCount_ >= 20) return Fail(kErrExpressionTooComplex);
    values_[valueCount_++] = value_;

    // Operator position.
    for (;;) {
      t = NextToken();
      if (t == kTokFailed) return false;
      if (t == kTokNumber) return Fail(kErrInvalidNumericValue);
      if (IsName(t)) return Fail(kErrInvalidName);
      if (t == kTokString) return Fail(kErrInvalidQuotedString);
      if (IsReservedWord(t)) return Fail(kErrInvalidReservedWord);
      if (t >= kTokTilde && t <= kTokOpenParen) return Fail(kErrInvalidUnaryOperator);
      if (EndsExpression(t)) {
        PushBack(t);
        if (!ReduceOperators(kEndMarker)) return false;
        // The end marker outranks an open parenthesis and so stops at it; one still on the stack
        // was not closed.
        if (operatorCount_ != 0) return Fail(kErrMissingCloseParenthesis);
        if (valueCount_ != 1) return Fail(kErrExpressionEvaluation);
        value_ = values_[0];
        stringFlag_ = false;
        return true;
      }
      if (!ReduceOperators(static_cast<uint8_t>(t))) return false;
      // A closed parenthesis is a complete operand, so another operator is expected next; after
      // any other operator an operand is.
      if (t != kTokCloseParen) break;
    }
  }
}

bool WorldRun::ReduceOperators(uint8_t incoming) {
  int p = Precedence(incoming);
  // Equal rank is applied at once, so operators group from the left: 8 - 3 - 2 is 3. Powers do
  // too, 2 to the 3 to the 2 giving 64, and a minus sign binds before a power.
  while (operatorCount_ > 0 && Precedence(operators_[operatorCount_ - 1]) >= p) {
    if (!ApplyOperator(operators_[--operatorCount_])) return false;
  }
  if (incoming == kTokCloseParen) {
    if (operatorCount_ == 0) return Fail(kErrExtraCloseParenthesis);
    --operatorCount_;
    return true;
  }
  if (incoming == kEndMarker) return true;
  if (operatorCount_ >= 40) return Fail(kErrExpressionTooComplex);
  operators_[operatorCount_++] = incoming;
  return true;
}

bool WorldRun::ApplyOperator(uint8_t op) {
  bool unary = IsUnary(op);
  if (op == kTokOpenParen || op > kUnaryMinus) return Fail(kErrUnknownOperator);
  if (valueCount_ < (unary ? 1 : 2)) return Fail(kErrExpressionEvaluation);
  // The right operand was pushed last and comes off first.
  float b = values_[--valueCount_];
  float a = unary ? b : values_[--valueCount_];
  bool finite = std::isfinite(a) && std::isfinite(b);
  bool nan = std::isnan(a) || std::isnan(b);
  // Computed in double so that single-precision overflow can be seen: 1e30 * 1e30 is 1e60 here and
  // is reported below.
  double r = 0;
  switch (op) {
    case kTokPower:
      // Caught here because the infinite result would otherwise be reported as overflow.
      if (a == 0 && b < 0) return Fail(kErrDivisionByZero);
      r = std::pow(static_cast<double>(a), static_cast<double>(b));
      break;
    case kTokTimes:
      r = static_cast<double>(a) * b;
      break;
    case kTokDivide:
      if (b == 0) return Fail(a == 0 || std::isnan(a) ? kErrInvalidNumericOperation : kErrDivisionByZero);
      r = static_cast<double>(a) / b;
      break;
    case kTokPlus:
      r = static_cast<double>(a) + b;
      break;
    case kTokMinus:
      r = static_cast<double>(a) - b;
      break;
    case kTokAnd:
    case kTokAmpersand:
      r = TruncateToU32(a) & TruncateToU32(b);
      break;
    case kTokOr:
    case kTokBar:
      r = TruncateToU32(a) | TruncateToU32(b);
      break;
    case kTokXor:
    case kTokCaret:
      r = TruncateToU32(a) ^ TruncateToU32(b);
      break;
    case kTokShiftLeft:
      // The count is taken modulo 32, since C++ leaves a 32-bit shift by 32 or more undefined: 1
      // shifted by 33 gives 2.
      r = static_cast<uint32_t>(TruncateToU32(a) << (TruncateToU32(b) % 32));
      break;
    case kTokShiftRight:
      r = TruncateToU32(a) >> (TruncateToU32(b) % 32);
      break;
    case kTokLessEqual:
      r = a <= b ? kTrue : 0;
      break;
    case kTokGreaterEqual:
      r = a >= b ? kTrue : 0;
      break;
    case kTokNotEqual:
    case kTokBangEqual:
      r = a != b ? kTrue : 0;
      break;
    case kTokEqual:
      r = a == b ? kTrue : 0;
      break;
    case kTokLess:
      r = a < b ? kTrue : 0;
      break;
    case kTokGreater:
      r = a > b ? kTrue : 0;
      break;
    case kTokTilde:
    case kTokBang:
    case kTokNot:
      r = ~TruncateToU32(b) & 0xFFFFFFu;
      break;
    case kUnaryMinus:
      r = -static_cast<double>(b);
      break;
    case kTokSqrt:
      r = std::sqrt(static_cast<double>(b));
      break;
    case kTokAbs:
      r = std::fabs(static_cast<double>(b));
      break;
    case kTokInt:
      r = std::trunc(static_cast<double>(b));
      break;
    case kTokSin:
      // Scene angles are degrees; the inverse functions divide by the same factor, so ASIN 1 gives
      // about 90.
      r = std::sin(static_cast<double>(b * kWorldDegree));
      break;
    case kTokCos:
      r = std::cos(static_cast<double>(b * kWorldDegree));
      break;
    case kTokTan:
      r = std::tan(static_cast<double>(b * kWorldDegree));
      break;
    case kTokAsin:
      r = std::asin(static_cast<double>(b)) / 0.01745329238474369;
      break;
    case kTokAcos:
      r = std::acos(static_cast<double>(b)) / 0.01745329238474369;
      break;
    case kTokAtan:
      r = std::atan(static_cast<double>(b)) / 0.01745329238474369;
      break;
    case kTokLog:
    case kTokLn:
      // Zero is named as an error of its own; a negative operand gives NaN and fails below as an
      // invalid operation.
      if (b == 0) return Fail(kErrDivisionByZero);
      r = op == kTokLog ? std::log10(static_cast<double>(b)) : std::log(static_cast<double>(b));
      break;
    case kTokExp:
      r = std::exp(static_cast<double>(b));
      break;
    default:
      return Fail(kErrUnknownOperator);
  }
  float result;
  if (std::isnan(r)) {
    // NaN and infinity are errors only when they arise here. SQRT -1 fails, while a NaN operand is
    // passed on, and an infinite operand may give an infinite result.
    if (!nan) return Fail(kErrInvalidNumericOperation);
    result = NAN;
  } else if (std::fabs(r) > FLT_MAX) {
    if (finite) return Fail(kErrNumericOverflow);
    result = r > 0 ? INFINITY : -INFINITY;
  } else {
    result = static_cast<float>(r);
  }
  values_[valueCount_++] = result;
  return true;
}

// Joins operands with + or &. first is a token already read, or 0 to read one here. The text
// gathers in a local, because str_ carries each string operand as it is read.
bool WorldRun::EvaluateStringExpression(uint16_t first) {
  std::string result;
  uint16_t t = first != 0 ? first : NextToken();
  bool firstOperand = true;
  for (;;) {
    if (t == kTokFailed) return false;
    if (t == kTokString || (t == kTokVariable && stringFlag_)) {
      result += str_;
    } else if (t == kTokNumber) {
      // A literal number is a character code, and code 0 adds nothing. A numeric variable is
      // written out as digits instead: 65 adds "A", a variable holding 65 adds "65".
      auto c = static_cast<char>(TruncateToU32(value_) & 0xFF);
      if (c != 0) result += c;
    } else if (t == kTokVariable || t == kTokGlobalName) {
      char text[64];
      std::snprintf(text, sizeof text, "%.8G", static_cast<double>(value_));
      result += text;
    } else if (EndsExpression(t)) {
      return Fail(firstOperand ? kErrStringExpressionExpected : kErrOperandExpected);
    } else if (t < kTokFunction) {
      return Fail(kErrInvalidOperator);
    } else if (t == kTokUnknownName) {
      return Fail(kErrUndefinedName);
    } else {
      return Fail(kErrInvalidReservedWord);
    }
    if (result.size() > 65535) return Fail(kErrStringTooLong);
    firstOperand = false;

    t = NextToken();
    if (t == kTokFailed) return false;
    if (EndsExpression(t)) {
      PushBack(t);
      str_ = result;
      stringFlag_ = true;
      return true;
    }
    if (t == kTokPlus || t == kTokAmpersand) {
      t = NextToken();
      continue;
    }
    if (t == kTokNumber) return Fail(kErrInvalidNumericValue);
    if (t == kTokString) return Fail(kErrInvalidQuotedString);
    if (IsName(t)) return Fail(kErrInvalidName);
    if (IsReservedWord(t)) return Fail(kErrInvalidReservedWord);
    return Fail(kErrInvalidOperator);
  }
}

}  // namespace vk::engine
