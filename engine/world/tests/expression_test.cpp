// The reader and the expressions, through scenes that leave their results in globals (numbers)
// or in the name of a model file they ask for (strings).
#include <string>

#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

// Each test puts an expression into a small scene, runs it in a World and checks the outcome from
// outside. Numbers are assigned to a global and read back by name. Strings have no such way out,
// so they are passed to MODEL, and the file name that reaches the platform's record of reads shows
// what was built. Faults are checked by error number and, in some tests, by line. Table cases get
// a World each, so names set by one are unknown to the next.
struct ValueCase {
  const char* expression;
  float expected;
};

TEST(Expressions, ValuesFollowPrecedenceAndGrouping) {
  // True is 24 one bits, 2^24 - 1, which a float holds exactly. NOT flips those 24 bits, so NOT of
  // true is 0 and ~5 is 16777215 - 5 = 16777210. AND and OR can therefore serve both as logic and
  // as bit operations.
  const float kTrue = 16777215;
  // Equal operators group from the left, powers included: 2**3**2 is 8**2 = 64. Signs and
  // functions bind tighter than any of them: -2**2 is 4, and SQRT 16+9 is 4+9 = 13. Shifts come
  // before addition, so 1+2<<3 is 1+16. A shift count wraps at 32, which makes 1<<33 equal 2. INT
  // cuts towards zero, and angles are in degrees.
  const ValueCase cases[] = {
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"2**3**2", 64},
      {"-2**2", 4},
      {"2*3**2", 18},
      {"10-4-3", 3},
      {"12/4/3", 1},
      {"SQRT 16+9", 13},
      {"- -5", 5},
      {"+5", 5},
      {"-(3)", -3},
      {".5", 0.5f},
      {"007", 7},
      {"1.25*4", 5},
      {"NOT 0", kTrue},
      {"NOT 16777215", 0},
      {"~5", 16777210},
      {"!0", kTrue},
      {"5>3 AND 2>1", kTrue},
      {"3<>4", kTrue},
      {"3!=3", 0},
      {"3=3", kTrue},
      {"2<=2", kTrue},
      {"3>=4", 0},
      {"1<2", kTrue},
      {"2>1", kTrue},
      {"6&3", 2},
      {"6 AND 3", 2},
      {"6|3", 7},
      {"6 OR 1", 7},
      {"6^3", 5},
      {"6 XOR 3", 5},
      {"1<<4", 16},
      {"256>>4", 16},
      {"1<<33", 2},
      {"1+2<<3", 17},
      {"2+2=4", kTrue},
      {"ABS -3", 3},
      {"INT 2.7", 2},
      {"INT -2.7", -2},
      {"LOG 1000", 3},
      {"LN 1", 0},
      {"EXP 0", 1},
      {"ASIN 1", 90},
      {"ACOS 0", 90},
      {"ATAN 1", 45},
      {"SIN 30", 0.5f},
      {"COS 60", 0.5f},
      {"TAN 45", 1},
      {"SIN2*1000", 34.899497f},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.expression);
    World world;
    RunResult r = world.Run(std::string("GLOBAL R = ") + c.expression);
    ASSERT_EQ(r.error, 0);
    // The tolerance grows with the value but never falls below 2e-5, so results near 0 can be
    // compared too.
    EXPECT_NEAR(world.Global("R"), c.expected, 2e-5f * (1 + std::fabs(c.expected)));
  }
}

// The text is a std::string because some cases are built at run time. The string tests put a whole
// scene in it, not just an expression.
struct ErrorCase {
  std::string expression;
  uint16_t error;
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(Expressions, FaultsGiveTheirErrorNumbers) {
  // The same token gives different errors by position: B after an operator is an undefined name,
  // but after a complete operand it is an invalid one. A pole such as LN 0 counts as division by
  // zero, while 0/0 and LOG -1 are invalid operations.
  const ErrorCase cases[] = {
      {"1.2.3", kErrMultipleDecimalPoints},
      {"1/0", kErrDivisionByZero},
      {"0/0", kErrInvalidNumericOperation},
      {"LN 0", kErrDivisionByZero},
      {"SQRT -1", kErrInvalidNumericOperation},
      {"ASIN 2", kErrInvalidNumericOperation},
      {"LOG -1", kErrInvalidNumericOperation},
      {"EXP 1000", kErrNumericOverflow},
      {"1000000**10", kErrNumericOverflow},
      {"(1+2", kErrMissingCloseParenthesis},
      {"1+2)", kErrExtraCloseParenthesis},
      {"1 2", kErrInvalidNumericValue},
      {"1 +", kErrOperandExpected},
      {"", kErrNumericExpressionExpected},
      {"1 + \"a\"", kErrInvalidQuotedString},
      {"1 + B", kErrUndefinedName},
      {"1 + IF", kErrInvalidReservedWord},
      {"* 2", kErrInvalidOperator},
      {"1 B", kErrInvalidName},
      {"1 SQRT 2", kErrInvalidUnaryOperator},
      {"1 WHILE", kErrInvalidReservedWord},
      {"1 @", kErrUnrecognisedSymbol},
      {Repeat("1+(", 20) + "1" + Repeat(")", 20), kErrExpressionTooComplex},
      {Repeat("(", 41) + "1" + Repeat(")", 41), kErrExpressionTooComplex},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.expression);
    World world;
    RunResult r = world.Run("GLOBAL R = " + c.expression);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.line, 1);
  }
}

TEST(Expressions, StackLimitsAreExact) {
  World world;
  // Nineteen open levels each hold back a 1, which with the innermost makes 20 waiting numbers;
  // one more level is refused. Plain parentheses hold back no numbers and may go 40 deep.
  ASSERT_EQ(world.Run("GLOBAL R = " + Repeat("1+(", 19) + "1" + Repeat(")", 19)).error, 0);
  EXPECT_EQ(world.Global("R"), 20);
  ASSERT_EQ(world.Run("GLOBAL S = " + Repeat("(", 40) + "1" + Repeat(")", 40)).error, 0);
  EXPECT_EQ(world.Global("S"), 1);
}

TEST(Expressions, NamesAndKeywordsAreTokenisedByTheirRules) {
  struct Case {
    const char* scene;
    const char* global;
    float expected;
  } cases[] = {
      {"ORANGE = 2: GLOBAL R = ORANGE", "R", 2},  // "OR" begins a longer name
      {"ifx = 3: GLOBAL R = IFX * 2", "R", 6},    // case is ignored
      {"Ab_1 = 4: GLOBAL R = AB_1", "R", 4},
      {"GLOBAL R = 0: IF1 {R = 5}", "R", 5},  // "IF" followed by the number 1
      {"GLOBAL R = 1 ' R = 2", "R", 1},       // comments
      {"GLOBAL R = 1 ; R = 2", "R", 1},
      {"GLOBAL R = 1: NOTE = 3: R = NOTE", "R", 3},
      {"global r=2*3", "R", 6},
      {"GLOBAL R = 1E5", "R", NAN},  // no exponents: 1 then the name E5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    RunResult r = world.Run(c.scene);
    // NAN in the table marks the case that must fail. It has to be tested with isnan, as NaN
    // compares equal to nothing, itself included.
    if (std::isnan(c.expected)) {
      EXPECT_EQ(r.error, kErrInvalidName);
      continue;
    }
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(world.Global(c.global), c.expected);
  }
}

TEST(Expressions, LineFeedsAloneDoNotEndLines) {
  World world;
  RunResult r = world.Run("GLOBAL R = 1\nGLOBAL S = 2");
  EXPECT_EQ(r.error, kErrInvalidReservedWord);
  EXPECT_EQ(r.line, 1);
  ASSERT_EQ(world.Run("GLOBAL T = 1\n:GLOBAL U = 2\n").error, 0);
  EXPECT_EQ(world.Global("U"), 2);
}

// The text a string expression builds, as the name of the model file a scene asks for.
TEST(Expressions, StringExpressionsJoinTheirOperands) {
  struct Case {
    const char* scene;
    // A number written in place is a character code, so 66 gives B and 0 adds nothing, while a
    // variable is written out in digits. The extension .MDL is added only if the name has no dot,
    // which is why QB1.5 stays as it is.
    const char* fileName;
  } cases[] = {
      {"V = 1.5: A$ = \"Q\" + 66 + V: MODEL A$", "QB1.5"}, {"A$ = \"say \"\"hi\"\"\": MODEL A$", "say \"hi\".MDL"},
      {"A$ = \"a;b'c\": MODEL A$", "a;b'c.MDL"},           {"A$ = \"x\" & 0 & \"y\": MODEL A$", "xy.MDL"},
      {"B$ = \"in\": MODEL B$ + B$", "inin.MDL"},          {"GLOBAL G = 12345678: MODEL \"g\" + G", "g12345678.MDL"},
      {"N = 1/3: MODEL \"n\" + N", "n0.33333334"},         {"a$ = \"Mixed Case\": MODEL A$", "Mixed Case.MDL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    RunResult r = world.Run(c.scene);
    // No such model exists, so failing to open it is the expected end: the string was built and
    // the file asked for.
    EXPECT_EQ(r.error, kErrModelOpen);
    EXPECT_EQ(world.os.reads.count(c.fileName), 1u);
  }
}

TEST(Expressions, StringFaultsGiveTheirErrorNumbers) {
  // In the last case each piece fits on its own, but the joined text of 90001 characters does not.
  const ErrorCase cases[] = {
      {"A$ = \"ab", kErrUnmatchedQuote},
      {"A$ = ", kErrStringExpressionExpected},
      {"A$ = \"a\" +", kErrOperandExpected},
      {"A$ = \"a\" \"b\"", kErrInvalidQuotedString},
      {"A$ = \"a\" 1", kErrInvalidNumericValue},
      {"A$ = \"a\" B", kErrInvalidName},
      {"A$ = \"a\" * 2", kErrInvalidOperator},
      {"A$ = \"a\" + C", kErrUndefinedName},
      {"A$ = \"a\" + IF", kErrInvalidReservedWord},
      {"A$ = -", kErrInvalidOperator},
      {"A$ = \"x\": GLOBAL R = A$", kErrStringNameInNumericExpression},
      {"A$ = \"x\" + " + Repeat("\"" + std::string(30000, 'x') + "\" + ", 3) + "\"x\"", kErrStringTooLong},
  };
  for (const ErrorCase& c : cases) {
    // Shortened, because one case runs to some 90000 characters.
    SCOPED_TRACE(c.expression.substr(0, 40));
    World world;
    EXPECT_EQ(world.Run(c.expression).error, c.error);
  }
}

TEST(Expressions, LongNamesAndStringsStopAtTheirLimit) {
  World world;
  // The longest name allowed is 65535 characters. One more is refused rather than cut short.
  EXPECT_EQ(world.Run(std::string(65535, 'A') + " = 1").error, 0);
  EXPECT_EQ(world.Run(std::string(65536, 'A') + " = 1").error, kErrNameTooLong);
  EXPECT_EQ(world.Run("A$ = \"" + std::string(65536, 'a') + "\"").error, kErrStringTooLong);
}

TEST(Expressions, UnclosedStringInSkippedTextIsStillFound) {
  World world;
  RunResult r = world.Run("IF 0 {\r\n A$ = \"open\r\n}\r\n");
  EXPECT_EQ(r.error, kErrUnmatchedQuote);
  EXPECT_EQ(r.line, 2);
}

}  // namespace
}  // namespace vk::engine::testing
