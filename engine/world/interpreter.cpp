// The interpreter: taking the source in, the scan for function definitions, the statement loop,
// blocks, control statements, variables and function calls.
#include <algorithm>
#include <cstring>
#include <new>

#include "scene_store.h"
#include "setup.h"
#include "textures.h"
#include "world_number.h"
#include "world_run.h"

namespace vk::engine {

// world_ is another name for engine.world, not a copy. The run keeps references, so engine and
// platform must outlive it.
WorldRun::WorldRun(EngineState& engine, WorldPlatform& platform, uint16_t flags)
    : engine_(engine), world_(engine.world), platform_(platform), flags_(flags) {}

// ---------------------------------------------------------------------------------------------
// Symbols

bool WorldRun::FindSymbol(const std::string& name, bool thisScope, uint32_t* index) const {
  // Searches from the newest symbol down, so an inner variable hides an outer one of the same
  // name. A marker starts a scope: with thisScope the search ends there, otherwise it goes on
  // below it, even past the marker of a call, so a function sees its caller's variables.
  for (size_t i = symbols_.size(); i-- > 0;) {
    const Symbol& s = symbols_[i];
    if (s.marker) {
      if (thisScope) return false;
      continue;
    }
    if (s.name == name) {
      *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

bool WorldRun::FindGlobal(const std::string& name, uint32_t* index) const {
  const auto& globals = world_.source.globals;
  for (size_t i = 0; i < globals.size(); ++i) {
    if (globals[i].name == name) {
      *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

bool WorldRun::FindWorldFunction(const std::string& name, uint32_t* index) const {
  const auto& functions = world_.source.functions;
  for (size_t i = 0; i < functions.size(); ++i) {
    if (functions[i].name == name) {
      *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

bool WorldRun::AddSymbol(const std::string& name, bool isString, float value, const std::string& text) {
  if (symbols_.size() >= world_.limits.symbols) return Fail(kErrInsufficientMemory);
  size_t bytes = name.size() + (isString ? text.size() : 0);
  if (symbolBytes_ + bytes > world_.limits.poolBytes) return Fail(kErrInsufficientMemory);
  try {
    Symbol s;
    s.name = name;
    s.isString = isString;
    if (isString)
      s.text = text;
    else
      s.value = value;
    symbols_.push_back(std::move(s));
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  // Counted after push_back, so a failed allocation leaves the total as it was.
  symbolBytes_ += bytes;
  return true;
}

bool WorldRun::SetSymbolValue(uint32_t index, float value, const std::string& text) {
  Symbol& s = symbols_[index];
  // The type the symbol already has decides which of value and text is used.
  if (!s.isString) {
    s.value = value;
    return true;
  }
  // The old text is taken off first: with 100 bytes in use, replacing 10 bytes by 4 is checked as
  // 94.
  if (symbolBytes_ - s.text.size() + text.size() > world_.limits.poolBytes) return Fail(kErrInsufficientMemory);
  try {
    symbolBytes_ = symbolBytes_ - s.text.size() + text.size();
    s.text = text;
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  return true;
}

void WorldRun::TruncateSymbols(size_t count) {
  // A number has an empty text and a marker has neither name nor text, so one formula gives back
  // what AddSymbol and EnterFunctionBody counted. A count beyond the end changes nothing.
  for (size_t i = count; i < symbols_.size(); ++i) symbolBytes_ -= symbols_[i].name.size() + symbols_[i].text.size();
  symbols_.resize(std::min(count, symbols_.size()));
}

// Starts a scope on both stacks, variables and saved transforms. PushStructure notes their sizes
// before this, so PopStructure removes the markers with the rest.
bool WorldRun::AddMarker() {
  if (symbols_.size() >= world_.limits.symbols || saved_.size() >= world_.limits.symbols)
    return Fail(kErrInsufficientMemory);
  try {
    Symbol s;
    s.marker = true;
    symbols_.push_back(std::move(s));
    SavedTransform t;
    t.marker = true;
    saved_.push_back(std::move(t));
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Source, scan and run

uint16_t WorldRun::Execute(const char* source, const char* function, uint16_t count, const float* values,
                           uint16_t stringPosition, const char* stringParameter) {
  WorldSource& src = world_.source;
  // Globals are kept in world_.source and so last from run to run unless this flag is set.
  if (flags_ & kRunForgetGlobals) src.globals.clear();
  // Runs before ClearScene, so a source that can't be read leaves the old scene standing.
  if (uint16_t e = TakeSource(source)) {
    error_ = e;
    errorLine_ = 0;
    return error_;
  }
  if (flags_ & kRunEmptyScene) ClearScene(world_);
  // Points into src.text, so it is taken after TakeSource may have swapped the text, and src.text
  // must stay unchanged for the rest of the run.
  text_ = src.text.c_str();

  // needsScan is cleared only after a scan succeeds. After a failed one the next run scans again
  // instead of using a partial function list.
  if (src.needsScan) {
    src.functions.clear();
    if (!Scan()) return error_;
    src.needsScan = false;
  }

  // The scan has left reading at the end of the source.
  ResetReading();
  if (function != nullptr && function[0] != 0) {
    if (!StartFunction(function, count, values, stringPosition, stringParameter)) return error_;
  }
  RunStatements();
  // A run that stops early may leave an object open; it is dropped here.
  AbandonSceneObject(world_);
  return error_;
}

// Takes a text, a file name or null, which keeps the current source. src is changed only at the
// end, so until then a failure leaves the earlier source and its functions in place.
uint16_t WorldRun::TakeSource(const char* source) {
  WorldSource& src = world_.source;
  std::string text;
  std::string name;
  if (source != nullptr && (flags_ & kRunSourceIsText)) {
    try {
      text.assign(source);
    } catch (const std::bad_alloc&) {
      return kErrInsufficientMemory;
    }
  } else if (source != nullptr) {
    name = BuildFileName(engine_, source, 0, nullptr, ".WDF");
    // The file already held isn't read again without kRunReread, and its function list is kept
    // too.
    if (src.present && !(flags_ & kRunReread) && SameFileName(name, src.name)) return 0;
    std::vector<uint8_t> bytes;
    FileRead read = platform_.ReadWholeFile(name, world_.limits.fileBytes, &bytes);
    if (read != FileRead::kOk) unreadSource_ = name;
    switch (read) {
      case FileRead::kOk:
        break;
      case FileRead::kCantOpen:
        return kErrSourceOpen;
      case FileRead::kCantRead:
        return kErrSourceRead;
      case FileRead::kTooLarge:
        return kErrInsufficientMemory;
    }
    try {
      // The source ends at its first NUL byte.
      auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
      text.assign(bytes.begin(), end);
    } catch (const std::bad_alloc&) {
      return kErrInsufficientMemory;
    }
  } else {
    return src.present ? 0 : kErrNoSourceFile;
  }
  src.text.swap(text);
  src.name = name;
  src.present = true;
  // The stored positions refer to the old text.
  src.functions.clear();
  src.needsScan = true;
  return 0;
}

void WorldRun::ResetReading() {
  JumpTo(0, 0, true);
  skip_ = false;
  skipDepth_ = 0;
  elseAllowed_ = elseSkips_ = false;
  ResetDrawingState(world_.drawing);
}

// Passes over the whole source before it runs, so that a function can be called above its
// definition, and checks that the braces pair up.
bool WorldRun::Scan() {
  JumpTo(0, 0, true);
  uint32_t depth = 0;
  bool statementStart = true;
  for (;;) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    if (t == kTokLineEnd && cursor_.endOfSource) {
      if (depth != 0) return Fail(kErrBlockOpenAtEnd);
      return true;
    }
    if (statementStart && (t == kTokFunction || t == kTokFunc)) {
      if (!DefineWorldFunction(depth)) return false;
      // DefineWorldFunction has read up to and including the opening brace, so the depth goes up
      // here.
      ++depth;
      continue;
    }
    // The rest of the line is skipped so that braces in it are not counted.
    if (statementStart && t == kTokHash) {
      SkipToLineEnd();
      continue;
    }
    if (t == kTokOpenBrace) ++depth;
    if (t == kTokCloseBrace) {
      if (depth == 0) return Fail(kErrExtraCloseBrace);
      --depth;
    }
    statementStart = EndsStatement(t);
  }
}

bool WorldRun::DefineWorldFunction(uint32_t depth) {
  if (depth != 0) return Fail(kErrFunctionInBlock);
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (IsReservedWord(t)) return Fail(kErrInvalidReservedWord);
  if (t != kTokGlobalName && t != kTokUnknownName) return Fail(kErrExpectingFunctionName);
  uint32_t existing = 0;
  if (FindWorldFunction(name_, &existing)) return Fail(kErrFunctionRedefinition);
  WorldFunction f;
  f.name = name_;
  // Stands just behind the name, at the parameter list, because EnterFunctionBody reads the list
  // again at each call. Here the parameters are only counted and their order checked.
  f.position = cursor_.pos;
  f.line = cursor_.line;

  // The parameter list: names separated by commas on the definition's line; "{" on that line or
  // after line ends that directly follow the last parameter (or the name).
  enum { kAfterName, kAfterParameter, kAfterComma, kAfterLineEnds } where = kAfterName;
  // For "FUNCTION F A, B {" where goes from kAfterName to kAfterParameter, kAfterComma and
  // kAfterParameter, and the brace ends the loop with two parameters.
  for (;;) {
    t = NextToken();
    if (t == kTokFailed) return false;
    if (t == kTokOpenBrace) {
      if (where == kAfterComma) return Fail(kErrInvalidParameterList);
      break;
    }
    if (where == kAfterLineEnds) {
      if (t == kTokLineEnd && !cursor_.endOfSource) continue;
      return Fail(t == kTokLineEnd ? kErrInvalidParameterList : kErrExpectingFunctionBody);
    }
    if (t == kTokLineEnd) {
      if (cursor_.endOfSource || where == kAfterComma) return Fail(kErrInvalidParameterList);
      where = kAfterLineEnds;
      continue;
    }
    if (t == kTokComma) {
      if (where == kAfterName) return Fail(kErrCommaAfterFunctionName);
      if (where == kAfterComma) return Fail(kErrInvalidParameterList);
      where = kAfterComma;
      continue;
    }
    if (t == kTokGlobalName || t == kTokUnknownName) {
      if (where == kAfterParameter) return Fail(kErrInvalidParameterList);
      // Keeps the count within the 16 bits that CallFunction and StartFunction use for it.
      if (f.parameters == 0xFFFF) return Fail(kErrInvalidParameterList);
      ++f.parameters;
      where = kAfterParameter;
      continue;
    }
    if (t == kTokCloseBrace || t == kTokColon) return Fail(kErrExpectingFunctionBody);
    if (IsReservedWord(t)) return Fail(kErrInvalidReservedWord);
    return Fail(kErrInvalidParameterList);
  }
  try {
    world_.source.functions.push_back(std::move(f));
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  return true;
}

bool WorldRun::StartFunction(const char* function, uint16_t count, const float* values, uint16_t stringPosition,
                             const char* stringParameter) {
  size_t length = std::strlen(function);
  if (length > 65535) {
    error_ = kErrUndefinedCallFunction;
    return false;
  }
  std::string name(function, length);
  // Raises the ASCII letters only: "box" is looked up as "BOX".
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  uint32_t index = 0;
  if (!FindWorldFunction(name, &index)) {
    error_ = kErrUndefinedCallFunction;
    return false;
  }
  if (world_.source.functions[index].parameters != count) {
    error_ = kErrCallParameterCount;
    return false;
  }
  // PushStructure saves the cursor as the place to return to, so it is set to kNoPosition first.
  // The structure is pushed before the arguments, so that closing it removes them.
  JumpTo(kNoPosition, 0, false);
  if (!PushStructure(kFunctionCall)) return false;
  uint32_t first = static_cast<uint32_t>(symbols_.size());
  // Counts from 1 as stringPosition does, so 0 there means no string. For count 2, values 1 and 2
  // and the string "M" at position 2, the arguments are 1 and "M".
  for (uint16_t i = 1; i <= count; ++i) {
    bool ok;
    if (i == stringPosition && stringParameter != nullptr)
      ok = AddSymbol(std::string(), true, 0, stringParameter);
    else
      ok = AddSymbol(std::string(), false, values != nullptr ? values[i - 1] : 0.0f, std::string());
    if (!ok) return false;
  }
  return EnterFunctionBody(index, first);
}

void WorldRun::RunStatements() {
  while (error_ == 0 && !ended_) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return;
    // While skipping, only braces and the end of the source matter. The blocks inside are pushed
    // and popped too, so that the right closing brace ends the skip.
    if (skip_) {
      uint16_t kind = 0;
      if (t == kTokOpenBrace)
        PushStructure(kPlainBlock);
      else if (t == kTokCloseBrace)
        PopStructure(&kind);
      else if (t == kTokLineEnd && cursor_.endOfSource)
        Fail(kErrBlockOpenAtEnd);
      continue;
    }
    if (t == kTokLineEnd && cursor_.endOfSource) {
      if (!structures_.empty()) Fail(kErrBlockOpenAtEnd);
      return;
    }
    // Line ends may stand between the closing brace of an IF and its ELSE; another token withdraws
    // the permission.
    if (t != kTokElse && t != kTokLineEnd) elseAllowed_ = false;
    Dispatch(t);
  }
}

bool WorldRun::Dispatch(uint16_t t) {
  switch (t) {
    case kTokColon:
    case kTokLineEnd:
      return true;
    case kTokOpenBrace:
      return PushStructure(kPlainBlock);
    case kTokCloseBrace: {
      uint16_t kind = 0;
      if (!PopStructure(&kind)) return false;
      // PopStructure has put reading back on the condition and restored this loop's count, which
      // an inner loop may have changed, so the statement is run again for the next pass.
      if (kind == kWhileBody) return WhileStatement(loopCount_ + 1);
      return true;
    }
    case kTokHash:
      SkipToLineEnd();
      return true;
    case kTokFunction:
    case kTokFunc:
      return FunctionStatement();
    case kTokIf:
      return IfStatement();
    case kTokElse:
      return ElseStatement();
    case kTokWhile:
      return WhileStatement(0);
    case kTokBreak:
      return BreakStatement();
    case kTokReturn:
      return ReturnStatement();
    case kTokEnd:
      if (!EndStatement()) return false;
      ended_ = true;
      return true;
    case kTokError: {
      float v = 0;
      if (!ReadValue(&v) || !EndStatement()) return false;
      // ERROR 5 makes 5 the result of the run; ERROR 0 just ends it.
      error_ = static_cast<uint16_t>(TruncateToU32(v));
      errorLine_ = cursor_.line;
      ended_ = true;
      return error_ == 0;
    }
    case kTokLocal:
      return LocalStatement();
    case kTokGlobal:
      return GlobalStatement();
    case kTokVariable:
    case kTokGlobalName:
    case kTokUnknownName:
      return ExecuteNameStatement(t);
    case kTokTexture:
      return TextureStatement();
    case kTokModel:
      return ModelStatement();
    case kTokPose:
    case kTokAnimate:
    case kTokAnim:
    case kTokWalk:
    case kTokTurn:
    case kTokPause:
    case kTokShow:
      return ModelCommandStatement(t);
    case kTokFont:
    case kTokText:
    case kTokTextCentre:
    case kTokCentre:
    case kTokTextRight:
    case kTokRight:
      return TextStatement(t);
    case kTokLine:
    case kTokFace:
    case kTokCube:
    case kTokSphere:
    case kTokCylinder:
    case kTokPrism:
    case kTokCone:
    case kTokPolygon:
    case kTokMesh:
      return GeometryStatement(t);
    case kTokRgb:
    case kTokMaterial:
    case kTokColour:
    case kTokReflectance:
    case kTokShininess:
    case kTokTranslucent:
    case kTokTranslucence:
    case kTokSet:
    case kTokView:
    case kTokLight:
    case kTokFog:
    case kTokShadow:
    case kTokBackground:
    case kTokClip:
    case kTokNorth:
    case kTokDelete:
    case kTokDeleteModel:
    case kTokTrap:
    case kTokStar:
    case kTokObject:
      return AppearanceStatement(t);
    case kTokNot:
    case kTokDepth:
    case kTokSmooth:
    case kTokAmbient:
    case kTokEffects:
    case kTokOn:
    case kTokOff:
      return Fail(kErrReservedWordAtStart);
    case kTokComma:
      return Fail(kErrInvalidComma);
    case kTokAs:
      return Fail(kErrInvalidAs);
    case kTokNumber:
      return Fail(kErrNumericValueAtStart);
    case kTokString:
      return Fail(kErrQuotedStringAtStart);
    default:
      break;
  }
  // These tests rely on the order of the token numbers: a token added inside a range is treated
  // like its neighbours unless it has a case above.
  if (t >= kTokSqrt && t <= kTokExp) return Fail(kErrReservedWordAtStart);
  if ((t >= kTokPush && t <= kTokPost) || (t >= kTokMoveX && t <= kTokShearZY) || t == kTokReset)
    return TransformStatement(t);
  return Fail(kErrInvalidSymbolAtStart);
}

// ---------------------------------------------------------------------------------------------
// Blocks

bool WorldRun::PushStructure(uint16_t kind) {
  if ((flags_ & kRunDebug) && structures_.size() >= 10240) return Fail(kErrStructureStackOverflow);
  if (structures_.size() >= world_.limits.structureDepth) return Fail(kErrInsufficientMemory);
  Structure s{world_.drawing.objectNumber,
              static_cast<uint32_t>(symbols_.size()),
              static_cast<uint32_t>(saved_.size()),
              cursor_,
              kind,
              pushedToken_,
              loopCount_};
  try {
    structures_.push_back(s);
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  // A skipped block is only counted. It gets no marker, and PopStructure leaves the symbols alone
  // for it.
  if (skip_) {
    ++skipDepth_;
    return true;
  }
  return AddMarker();
}

bool WorldRun::PopStructure(uint16_t* kind) {
  if (structures_.empty()) {
    *kind = 1;
    return Fail(kErrExtraCloseBrace);
  }
  Structure s = structures_.back();
  structures_.pop_back();
  *kind = s.kind;
  // A call returns to the token after its arguments, and a loop that is running goes back to its
  // condition. A skipped loop body doesn't, and reading goes on behind its brace.
  bool restoreReading = s.kind == kFunctionCall || (s.kind == kWhileBody && !skip_);
  if (restoreReading) {
    cursor_ = s.cursor;
    pushedToken_ = s.pushedToken;
    loopCount_ = s.loopCount;
  }
  if (s.kind == kIfBody) {
    elseAllowed_ = true;
    // If the body ran, skip_ is false here and ELSE has to be skipped; if it was skipped, ELSE
    // runs.
    elseSkips_ = !skip_;
  }
  if (s.kind == kObjectBody) world_.drawing.objectNumber = s.objectNumber;
  if (skip_) {
    if (skipDepth_ > 0) --skipDepth_;
    if (skipDepth_ == 0) skip_ = false;
    return true;
  }
  TruncateSymbols(s.symbolCount);
  if (s.savedCount < saved_.size()) saved_.resize(s.savedCount);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Control statements

bool WorldRun::WhileStatement(uint32_t count) {
  // count starts at 0, so in debug runs the condition is tested 50000 times at most.
  if ((flags_ & kRunDebug) && count >= 50000) return Fail(kErrLoopIterationOverflow);
  loopCount_ = count;
  // The structure must be pushed while the cursor still stands before the condition, but whether
  // the body runs isn't known yet. So it is pushed as skipped, without a marker; a condition other
  // than 0 then undoes the skip and adds the marker that PushStructure left out.
  skip_ = true;
  if (!PushStructure(kWhileBody)) return false;
  float condition = 0;
  if (!ReadValue(&condition)) return false;
  uint16_t t = 0;
  if (!SkipLineEnds(&t)) return false;
  if (t != kTokOpenBrace) return Fail(kErrExpectingWhileBody);
  if (condition == 0) return true;
  skipDepth_ = 0;
  skip_ = false;
  return AddMarker();
}

bool WorldRun::IfStatement() {
  float condition = 0;
  if (!ReadValue(&condition)) return false;
  uint16_t t = 0;
  if (!SkipLineEnds(&t)) return false;
  if (t != kTokOpenBrace) return Fail(kErrExpectingIfBody);
  // Set before PushStructure, so that the block counts as skipped. In IF 0 { { } } skipDepth_ goes
  // 1, 2, 1, 0 and the last brace ends the skip.
  if (condition == 0) skip_ = true;
  return PushStructure(kIfBody);
}

bool WorldRun::ElseStatement() {
  if (!elseAllowed_) return Fail(kErrElseWithoutIf);
  skip_ = elseSkips_;
  uint16_t t = 0;
  if (!SkipLineEnds(&t)) return false;
  // For ELSE IF the IF is read as the next token. If an earlier branch ran, skip_ is set and
  // RunStatements passes over that IF and its block. elseAllowed_ and elseSkips_ don't change
  // meanwhile, so the rest of the chain is skipped as well.
  if (t == kTokIf) {
    PushBack(t);
    return true;
  }
  if (t != kTokOpenBrace) return Fail(kErrExpectingElseBody);
  return PushStructure(kIfBody);
}

bool WorldRun::BreakStatement() {
  if (!EndStatement()) return false;
  for (;;) {
    if (structures_.empty()) return Fail(kErrBreakOutsideWhile);
    // Popping the call would return to the caller, so a function can't break a loop outside
    // itself.
    if (structures_.back().kind == kFunctionCall) return Fail(kErrBreakOutsideWhileInFunction);
    uint16_t kind = 0;
    if (!PopStructure(&kind)) return false;
    if (kind == kWhileBody) break;
  }
  // Reading stands on the loop's condition again: pass over it to the body and skip the body.
  for (;;) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    if (t == kTokOpenBrace) break;
    if (t == kTokLineEnd && cursor_.endOfSource) return Fail(kErrBreakFromWhile);
  }
  // The body is pushed as skipped, so its closing brace doesn't lead back to the condition.
  skip_ = true;
  return PushStructure(kWhileBody);
}

bool WorldRun::ReturnStatement() {
  if (!EndStatement()) return false;
  for (;;) {
    if (structures_.empty()) return Fail(kErrReturnOutsideFunction);
    uint16_t kind = 0;
    if (!PopStructure(&kind)) return false;
    // Loops popped on the way move the cursor to their conditions, but the call is popped last and
    // sets it to the place behind the call.
    if (kind == kFunctionCall) return true;
  }
}

bool WorldRun::FunctionStatement() {
  // Met in the normal flow, a definition is passed over up to its closing brace; the body runs
  // only through a call.
  for (;;) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    if (t == kTokOpenBrace) break;
    if (t == kTokLineEnd && cursor_.endOfSource) return Fail(kErrFunctionDefinition);
  }
  skip_ = true;
  return PushStructure(kPlainBlock);
}

// ---------------------------------------------------------------------------------------------
// Variables and function calls

bool WorldRun::ExecuteNameStatement(uint16_t first) {
  // Copied now, because reading the next token can overwrite name_ and foundIndex_.
  std::string name = name_;
  bool isString = !name.empty() && name.back() == '$';
  uint32_t found = foundIndex_;
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (t != kTokEqual) {
    PushBack(t);
    return CallFunction(name);
  }
  if (isString ? !EvaluateStringExpression(0) : !EvaluateExpression(false)) return false;
  // A new name becomes a variable of the innermost scope and goes when its block closes. A known
  // variable or global is changed where it was found.
  if (first == kTokUnknownName) return AddSymbol(name, isString, value_, str_);
  if (first == kTokVariable) return SetSymbolValue(found, value_, str_);
  world_.source.globals[found].value = value_;
  return true;
}

bool WorldRun::CallFunction(const std::string& name) {
  uint32_t function = 0;
  if (!FindWorldFunction(name, &function)) return Fail(kErrUndefinedFunction);
  uint16_t parameters = world_.source.functions[function].parameters;
  uint32_t before = static_cast<uint32_t>(symbols_.size());
  uint16_t count = 0;
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (!EndsStatement(t)) {
    PushBack(t);
    for (;;) {
      if (count >= parameters) return Fail(kErrTooManyParameters);
      if (!EvaluateExpression(true)) return false;
      // Arguments go on the stack without names; EnterFunctionBody names them.
      if (!AddSymbol(std::string(), stringFlag_, value_, str_)) return false;
      ++count;
      t = NextToken();
      if (t == kTokFailed) return false;
      if (t == kTokComma) {
        uint16_t u = NextToken();
        if (u == kTokFailed) return false;
        if (EndsStatement(u)) return Fail(kErrInvalidCallParameters);
        PushBack(u);
        continue;
      }
      if (EndsStatement(t)) break;
      return Fail(kErrInvalidCallParameters);
    }
  }
  // Pushed back before PushStructure saves pushedToken_, so the caller goes on with the token that
  // ended the call.
  PushBack(t);
  if (count < parameters) return Fail(kErrTooFewParameters);
  if (!PushStructure(kFunctionCall)) return false;
  // PushStructure counted the arguments as the caller's. Lowering the count makes the return
  // remove them too.
  structures_.back().symbolCount = before;
  return EnterFunctionBody(function, before);
}

bool WorldRun::EnterFunctionBody(uint32_t function, uint32_t firstArgument) {
  const WorldFunction f = world_.source.functions[function];
  // Reads the parameter list at the definition again and hands its names to the arguments in
  // order: with firstArgument 7, the list A, B names symbols 7 and 8.
  JumpTo(f.position, f.line, false);
  uint32_t named = 0;
  for (;;) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    if (t == kTokOpenBrace) break;
    if (IsName(t)) {
      if (named >= f.parameters || firstArgument + named >= symbols_.size()) return Fail(kErrFunctionParameters);
      Symbol& s = symbols_[firstArgument + named];
      if (s.isString != stringFlag_) return Fail(kErrParameterTypeMismatch);
      // AddSymbol counted an empty name. Without this, TruncateSymbols would take off bytes that
      // were not added.
      symbolBytes_ += name_.size();
      s.name = name_;
      ++named;
      continue;
    }
    // Scan has already checked where commas and line ends may stand.
    if (t == kTokComma || (t == kTokLineEnd && !cursor_.endOfSource)) continue;
    return Fail(kErrFunctionCall);
  }
  if (named != f.parameters) return Fail(kErrFunctionParameters);
  return true;
}

bool WorldRun::LocalStatement() {
  for (;;) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    if (!IsName(t)) return Fail(kErrExpectingLocalName);
    std::string name = name_;
    bool isString = stringFlag_;
    float value = 0;
    std::string text;
    uint16_t u = NextToken();
    if (u == kTokFailed) return false;
    if (u == kTokEqual) {
      if (isString ? !EvaluateStringExpression(0) : !EvaluateExpression(false)) return false;
      value = value_;
      text = str_;
      u = NextToken();
      if (u == kTokFailed) return false;
    }
    uint32_t index = 0;
    // A name already in this scope gets the new value instead of a second symbol; without "=" that
    // value is 0 or the empty text.
    bool ok =
        FindSymbol(name, true, &index) ? SetSymbolValue(index, value, text) : AddSymbol(name, isString, value, text);
    if (!ok) return false;
    if (u == kTokComma) continue;
    if (EndsStatement(u)) {
      PushBack(u);
      return true;
    }
    return Fail(kErrExpectingComma);
  }
}

bool WorldRun::GlobalStatement() {
  auto& globals = world_.source.globals;
  for (;;) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    if (t == kTokVariable) return Fail(kErrLocalExists);
    if (t != kTokGlobalName && t != kTokUnknownName) return Fail(kErrExpectingGlobalName);
    if (stringFlag_) return Fail(kErrGlobalStrings);
    // An existing global keeps its value unless "=" follows, unlike LOCAL, which sets a name it
    // finds back to 0. A new global starts at 0.
    uint32_t index = foundIndex_;
    if (t == kTokUnknownName) {
      try {
        globals.push_back(WorldGlobal{name_, 0.0f});
      } catch (const std::bad_alloc&) {
        return Fail(kErrInsufficientMemory);
      }
      index = static_cast<uint32_t>(globals.size() - 1);
    }
    uint16_t u = NextToken();
    if (u == kTokFailed) return false;
    if (u == kTokEqual) {
      if (!EvaluateExpression(false)) return false;
      globals[index].value = value_;
      u = NextToken();
      if (u == kTokFailed) return false;
    }
    if (u == kTokComma) continue;
    if (EndsStatement(u)) {
      PushBack(u);
      return true;
    }
    return Fail(kErrExpectingComma);
  }
}

// ---------------------------------------------------------------------------------------------
// Helpers for statements

bool WorldRun::ReadValue(float* out) {
  // The expression code leaves its result in value_. On failure out isn't touched, so a caller's
  // default survives.
  if (!EvaluateExpression(false)) return false;
  *out = value_;
  return true;
}

bool WorldRun::ReadText(std::string* out) {
  if (!EvaluateStringExpression(0)) return false;
  *out = str_;
  return true;
}

bool WorldRun::ExpectComma(uint16_t error) {
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (t != kTokComma) return Fail(error);
  return true;
}

bool WorldRun::ReadValues(float* out, int count, uint16_t commaError) {
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !ExpectComma(commaError)) return false;
    if (!ReadValue(&out[i])) return false;
  }
  return true;
}

bool WorldRun::EndStatement() {
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (!EndsStatement(t)) return Fail(kErrExpectingDelimiter);
  // Given back, because RunStatements must see the delimiter itself: a closing brace taken here
  // would be lost and its block would stay open.
  PushBack(t);
  return true;
}

// The end of the source comes as a line end too, so it is let through and the caller reports what
// it was waiting for.
bool WorldRun::SkipLineEnds(uint16_t* token) {
  uint16_t t;
  do {
    t = NextToken();
    if (t == kTokFailed) return false;
  } while (t == kTokLineEnd && !cursor_.endOfSource);
  *token = t;
  return true;
}

bool WorldRun::OptionalComma(bool* more, uint16_t error) {
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (t == kTokComma) {
    *more = true;
    return true;
  }
  // The statement may end here; the delimiter goes back for the statement loop.
  if (EndsStatement(t)) {
    PushBack(t);
    *more = false;
    return true;
  }
  return Fail(error);
}

bool WorldRun::NextIsComma(bool* comma) {
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  *comma = t == kTokComma;
  // Another token goes back unchecked, for whoever reads next.
  if (!*comma) PushBack(t);
  return true;
}

std::string WorldRun::SourceRelativeName(const std::string& name, const char* extension) {
  const std::string& source = world_.source.name;
  // A source given as text has an empty name, so BuildFileName then gets no base.
  return BuildFileName(engine_, name.c_str(), static_cast<uint16_t>(name.size()),
                       source.empty() ? nullptr : source.c_str(), extension);
}

}  // namespace vk::engine
