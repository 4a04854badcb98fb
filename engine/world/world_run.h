// One run of the scene-language interpreter. The source is executed as it is read, without a
// syntax tree: a loop repeats by moving the reading position back to its condition, a function
// call by moving it into the function's body and back. Everything here lives for one run; what
// outlives it (the source, its functions, the globals, the scene) is in WorldState.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine_state.h"
#include "tokens.h"
#include "world_error.h"
#include "world_platform.h"

namespace vk::engine {

// Run flags.
enum : uint16_t {
  kRunNoBox = 0x01,
  kRunEmptyScene = 0x02,
  kRunDebug = 0x04,
  kRunForgetGlobals = 0x08,
  kRunReread = 0x10,
  kRunSourceIsText = 0x20,
};

class WorldRun {
 public:
  WorldRun(EngineState& engine, WorldPlatform& platform, uint16_t flags);

  // Takes the source in, scans it when needed and runs its top level or the named function.
  // Returns the error number (0 on success); ErrorLine() gives its line.
  uint16_t Execute(const char* source, const char* function, uint16_t count, const float* values,
                   uint16_t stringPosition, const char* stringParameter);
  uint16_t ErrorLine() const { return errorLine_; }
  // The file the error belongs to: the source, or the file that could not be taken in.
  const std::string& ErrorSource() const { return unreadSource_.empty() ? world_.source.name : unreadSource_; }

 private:
  // Where the reader stands in the source.
  struct Cursor {
    size_t pos;
    uint16_t line;
    bool linePending, charPushedBack, endOfSource, lastWasEnd;
  };
  struct Symbol {
    std::string name;  // upper case, with its "$"
    float value = 0;
    std::string text;  // of a string symbol
    bool isString = false;
    bool marker = false;  // a scope boundary
  };
  struct SavedTransform {
    std::string name;
    Matrix4 matrix = IdentityMatrix();
    bool identity = true, mirror = false;
    bool marker = false;
  };
  struct Structure {
    uint32_t objectNumber;
    uint32_t symbolCount;
    uint32_t savedCount;
    Cursor cursor;
    uint16_t kind;
    uint16_t pushedToken;
    uint32_t loopCount;
  };
  enum : uint16_t { kPlainBlock = 2, kFunctionCall = 3, kIfBody = 4, kWhileBody = 5, kObjectBody = 6 };
  static constexpr size_t kNoPosition = static_cast<size_t>(-1);
  static constexpr uint16_t kNoToken = 0xFFFF;

  // Reader (scanner.cpp).
  int ReadSourceChar();
  int SkipToLineEnd();
  void BeginRead();  // counts a pending line end, unless the character was put back
  int RawChar();     // the next byte (line ends as CR), -1 at the end of the source
  void PutBackChar();
  uint16_t NextToken();
  void PushBack(uint16_t token) { pushedToken_ = token; }
  uint16_t ReadStringToken();
  uint16_t ReadNumberToken(int first);
  uint16_t ReadNameToken(int first);
  bool MatchKeyword(int first, uint16_t* code, bool* isName);
  Cursor Save() const { return cursor_; }
  void Restore(const Cursor& c) { cursor_ = c; }
  // Moves the reading position; a pending line end makes the next character count a new line.
  void JumpTo(size_t pos, uint16_t line, bool linePending);

  // Expressions (expressions.cpp); each returns true on success, false with the error set.
  bool EvaluateExpression(bool allowString);
  bool EvaluateStringExpression(uint16_t first);
  bool ReduceOperators(uint8_t incoming);
  bool ApplyOperator(uint8_t op);

  // Helpers for statements.
  bool Fail(uint16_t error);
  bool ReadValue(float* out);                                   // one numeric expression
  bool ReadText(std::string* out);                              // one string expression
  bool ExpectComma(uint16_t error);                             // the next token must be ","
  bool ReadValues(float* out, int count, uint16_t commaError);  // comma-separated values
  bool EndStatement();                                          // the next token must end the statement
  bool SkipLineEnds(uint16_t* token);                           // the first token that is not a line end
  // The next token: a comma (true, *more set), a statement end (pushed back, *more clear) or
  // anything else (error).
  bool OptionalComma(bool* more, uint16_t error);
  // The next token is a comma (read), or anything else (pushed back, left to the statement loop).
  bool NextIsComma(bool* comma);

  // Symbols, globals and functions (interpreter.cpp).
  bool FindSymbol(const std::string& name, bool thisScope, uint32_t* index) const;
  bool FindGlobal(const std::string& name, uint32_t* index) const;
  bool FindWorldFunction(const std::string& name, uint32_t* index) const;
  bool AddSymbol(const std::string& name, bool isString, float value, const std::string& text);
  bool SetSymbolValue(uint32_t index, float value, const std::string& text);
  void TruncateSymbols(size_t count);
  bool AddMarker();

  // Interpreter (interpreter.cpp).
  uint16_t TakeSource(const char* source);
  bool Scan();
  bool DefineWorldFunction(uint32_t depth);
  bool StartFunction(const char* function, uint16_t count, const float* values, uint16_t stringPosition,
                     const char* stringParameter);
  void ResetReading();
  void RunStatements();
  bool Dispatch(uint16_t token);
  bool PushStructure(uint16_t kind);
  bool PopStructure(uint16_t* kind);
  bool WhileStatement(uint32_t count);
  bool IfStatement();
  bool ElseStatement();
  bool BreakStatement();
  bool ReturnStatement();
  bool FunctionStatement();
  bool ExecuteNameStatement(uint16_t first);
  bool CallFunction(const std::string& name);
  bool EnterFunctionBody(uint32_t function, uint32_t firstArgument);
  bool LocalStatement();
  bool GlobalStatement();

  // Drawing state and transformations (transform_statements.cpp).
  bool TransformStatement(uint16_t token);
  bool Compose(const Matrix4& e, bool mirror);
  bool PushDrawingState();
  bool PopDrawingState(bool restore);
  bool StateStatement();
  bool ReadStateName(uint16_t error, std::string* name);
  bool FindSavedState(const std::string& name, bool thisScope, uint32_t* index) const;
  bool AddSavedState(const std::string& name, uint32_t* index);  // an identity state

  // Geometry (geometry_statements.cpp).
  bool GeometryStatement(uint16_t token);
  bool PointListStatement(bool line);
  bool CubeStatement();
  bool SphereStatement();
  bool CylinderStatement(bool cone);
  bool PolygonStatement();
  bool MeshStatement();
  bool Built(uint16_t error);  // finishes the object, or abandons it on an error

  // Appearance, environment, objects, traps and stars (appearance_statements.cpp).
  bool AppearanceStatement(uint16_t token);
  bool ColourDefinition(bool material);
  bool ColourNumber(uint16_t* number, bool mustBeDefined);
  bool SetStatement();
  bool LightStatement();
  bool FogStatement();
  bool ClipStatement();
  bool ObjectStatement();
  bool TrapStatement();
  bool StarStatement();

  // Textures, models, model commands and text (textures.cpp, model_statements.cpp,
  // text_statements.cpp).
  bool TextureStatement();
  bool ModelStatement();
  bool ModelCommandStatement(uint16_t token);
  bool ModelReference(uint32_t* instance);
  bool WalkStatement(uint32_t instance);
  bool TextStatement(uint16_t token);
  bool FontStatement();
  // The full name of a file named relative to the current source's folder.
  std::string SourceRelativeName(const std::string& name, const char* extension);

  EngineState& engine_;
  WorldState& world_;
  WorldPlatform& platform_;
  uint16_t flags_;

  const char* text_ = "";
  Cursor cursor_{0, 0, false, false, false, false};
  bool inString_ = false;
  uint16_t pushedToken_ = kNoToken;
  uint64_t tokens_ = 0;

  float value_ = 0;
  bool stringFlag_ = false;
  std::string name_;  // the name or string literal just read
  std::string str_;   // the text of the last string token, string variable or string expression
  uint32_t foundIndex_ = 0;
  uint8_t operators_[40];
  uint16_t operatorCount_ = 0;
  float values_[20];
  uint16_t valueCount_ = 0;

  uint16_t error_ = 0;
  uint16_t errorLine_ = 0;
  std::string unreadSource_;
  bool ended_ = false;

  std::vector<Symbol> symbols_;
  size_t symbolBytes_ = 0;
  std::vector<SavedTransform> saved_;
  std::vector<DrawingState> drawingStack_;
  std::vector<Structure> structures_;
  bool skip_ = false;
  uint32_t skipDepth_ = 0;
  bool elseAllowed_ = false;
  bool elseSkips_ = false;
  uint32_t loopCount_ = 0;
};

}  // namespace vk::engine
