// The interpreter: blocks, control statements, variables, functions, the source in memory and
// the error report.
#include <string>

#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

// One scene that must run without error, and the value one global must have afterwards. Several
// rows may repeat a scene to look at different globals.
struct GlobalCase {
  const char* scene;
  const char* global;
  float expected;
};

void ExpectGlobals(const GlobalCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const GlobalCase& c = cases[i];
    SCOPED_TRACE(c.scene);
    // Globals outlive a run, so each case needs a World of its own; otherwise a name left by one
    // row could hide a fault in the next.
    World world;
    RunResult r = world.Run(c.scene);
    // A fatal failure here returns from this helper alone: the remaining rows are skipped, but the
    // test that called it goes on with its next statement.
    ASSERT_EQ(r.error, 0) << "line " << r.line;
    // NaN is what reading an undefined global gives, and it compares unequal to itself, so it
    // needs a check of its own.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(world.Global(c.global)));
    else
      EXPECT_EQ(world.Global(c.global), c.expected);
  }
}

// A scene that must stop with an error. Lines count from 1, and the line is the one where the
// fault is noticed, which for a body that never comes can be later than the statement it belongs
// to.
struct SceneErrorCase {
  const char* scene;
  uint16_t error;
  uint16_t line;
};

void ExpectErrors(const SceneErrorCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const SceneErrorCase& c = cases[i];
    SCOPED_TRACE(c.scene);
    World world;
    RunResult r = world.Run(c.scene);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.line, c.line);
  }
}

// The bodies add 1, 10 and 100, so the sum tells which of them ran: with both conditions true a
// wrongly run second body would give 11 where 1 is due.
TEST(Interpreter, IfElseIfElseRunsExactlyOneBody) {
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      World world;
      std::string scene = "GLOBAL R = 0\r\nIF " + std::to_string(a) + " {\r\n R = R + 1\r\n}\r\nELSE IF " +
                          std::to_string(b) + " {\r\n R = R + 10\r\n}\r\nELSE {\r\n R = R + 100\r\n}\r\n";
      ASSERT_EQ(world.Run(scene).error, 0);
      EXPECT_EQ(world.Global("R"), a ? 1 : (b ? 10 : 100)) << "A " << a << " B " << b;
    }
  }
}

// "END" and "ERROR 0" both stop the scene and still count as success. "BREAK" leaves the innermost
// loop only: in the nested case the outer loop carries on until N is 3. A "#" hides the rest of
// its line, including statements after a ":".
TEST(Interpreter, ControlStatements) {
  const GlobalCase cases[] = {
      // "ELSE" after the "}" of a false "IF" on a later line, its "{" after blank lines.
      {"GLOBAL R = 0\r\nIF 0 {\r\n R = 1\r\n}\r\n\r\nELSE\r\n\r\n{\r\n R = 2\r\n}", "R", 2},
      {"GLOBAL R = 0: IF 1 {R = 1} ELSE {R = 2}", "R", 1},
      {"GLOBAL R = 5: WHILE 0 {R = 1}", "R", 5},
      {"GLOBAL S = 0, I = 0: WHILE I < 10 {I = I + 1: S = S + I}", "S", 55},
      {"GLOBAL N = 0: WHILE 1 {N = N + 1: IF N = 7 {BREAK}}: N = N * 10", "N", 70},
      {"GLOBAL N = 0: WHILE N < 3 {N = N + 1: WHILE 1 {BREAK}}", "N", 3},
      {"GLOBAL R = 1: END: R = 2", "R", 1},
      {"GLOBAL R = 1: ERROR 0: R = 2", "R", 1},
      {"GLOBAL R = 1\r\n# front-end line: R = 2\r\n", "R", 1},
      {"GLOBAL R = 0: { R = 1 : { R = R + 1 } }", "R", 2},
  };
  ExpectGlobals(cases, std::size(cases));
}

// An assignment changes the nearest variable of that name and creates one in the current block if
// there is none, so X from a closed block is undefined afterwards. The same holds for Y, made
// inside a loop body. A "LOCAL" without a value starts at 0, even when it repeats a name already
// set in the block.
TEST(Interpreter, VariablesAndScopes) {
  const GlobalCase cases[] = {
      {"A = 1: { LOCAL A = 5: GLOBAL R = A }: GLOBAL S = A", "R", 5},
      {"A = 1: { LOCAL A = 5: GLOBAL R = A }: GLOBAL S = A", "S", 1},
      {"A = 1: { A = 4 }: GLOBAL R = A", "R", 4},
      {"LOCAL A = 2, B$ = \"x\", C: GLOBAL R = A + C", "R", 2},
      {"LOCAL A = 2: LOCAL A: GLOBAL R = A", "R", 0},
      {"GLOBAL G = 3: G = G * 2", "G", 6},
      {"GLOBAL G: G = G + 1", "G", 1},
  };
  ExpectGlobals(cases, std::size(cases));
  const SceneErrorCase errors[] = {
      {"{ X = 1 }: GLOBAL R = X", kErrUndefinedName, 1},
      {"{ LOCAL X = 1 }: GLOBAL R = X", kErrUndefinedName, 1},
      {"WHILE 0 {}: I = 0: WHILE I < 2 { I = I + 1: Y = 1 }: GLOBAL R = Y", kErrUndefinedName, 1},
      {"LOCAL 5", kErrExpectingLocalName, 1},
      {"LOCAL A B", kErrExpectingComma, 1},
      {"A = 1: GLOBAL A", kErrLocalExists, 1},
      {"GLOBAL 5", kErrExpectingGlobalName, 1},
      {"GLOBAL A$", kErrGlobalStrings, 1},
      {"GLOBAL A B", kErrExpectingComma, 1},
  };
  ExpectErrors(errors, std::size(errors));
}

TEST(Interpreter, GlobalsOutliveTheRunUntilForgotten) {
  World world;
  ASSERT_EQ(world.Run("GLOBAL G = 5").error, 0);
  ASSERT_EQ(world.Run("GLOBAL R = G * 2").error, 0);
  EXPECT_EQ(world.Global("R"), 10);
  // The globals are dropped before the scene runs, so reading G already fails in this very run.
  EXPECT_EQ(world.Run("GLOBAL S = G", kRunNoBox | kRunForgetGlobals).error, kErrUndefinedName);
}

// Functions are collected before the first statement runs, so a call may stand above its
// definition. A function sees the variables of its caller, as PEEK does with V. "RETURN" also
// leaves loops and blocks open inside the function. The recursive case adds 4 + 3 + 2 + 1 = 10.
TEST(Interpreter, Functions) {
  const GlobalCase cases[] = {
      {"FUNC ADD A, B {\r\n GLOBAL R\r\n R = A + B\r\n}\r\nADD 2, 3", "R", 5},
      {"ADD 2, 3\r\nFUNCTION ADD A, B\r\n{\r\n GLOBAL R = A + B\r\n}", "R", 5},
      {"FUNC F N { IF N > 0 { T = T + N: F N - 1 } }\r\nGLOBAL T = 0: F 4", "T", 10},
      {"FUNC F { GLOBAL R = 1: RETURN: R = 2 }\r\nF", "R", 1},
      {"FUNC F { WHILE 1 { IF 1 { RETURN } } }\r\nGLOBAL R = 1: F: R = 2", "R", 2},
      {"FUNC PEEK { GLOBAL R = V }\r\nV = 9: PEEK", "R", 9},
      {"FUNC F A { A = A + 1: GLOBAL R = A }\r\nF 1: F 5", "R", 6},
      {"FUNC F A {}\r\nF 1: GLOBAL R = 1", "R", 1},
      {"FUNC F A$, B { GLOBAL R = B }\r\nF \"text\", 4", "R", 4},
      {"FUNC F { GLOBAL C = C + 1 }\r\nGLOBAL C = 0: I = 0: WHILE I < 3 { I = I + 1: F }", "C", 3},
  };
  ExpectGlobals(cases, std::size(cases));
}

// A faulty definition is reported even when nothing calls the function. A surplus argument is
// refused before it is evaluated, so UNDEFINED raises no name error. A loop in the caller does not
// make "BREAK" legal inside a function. The last two rows check lines: after a call the count goes
// on at the caller's line, and a fault in a body names the body's line, 2, not that of the call,
// 5.
TEST(Interpreter, FunctionFaults) {
  const SceneErrorCase cases[] = {
      {"FUNC F A {}\r\nF 1, UNDEFINED", kErrTooManyParameters, 2},
      {"FUNC F A, B {}\r\nF 1", kErrTooFewParameters, 2},
      {"FUNC F A {}\r\nF 1,", kErrInvalidCallParameters, 2},
      {"FUNC F A, B {}\r\nF 1 2", kErrInvalidNumericValue, 2},
      {"\r\nFUNC F A$ {}\r\nF 1", kErrParameterTypeMismatch, 2},
      {"FOO 1", kErrUndefinedFunction, 1},
      {"FUNC F, A {}", kErrCommaAfterFunctionName, 1},
      {"FUNC F A,, B {}", kErrInvalidParameterList, 1},
      {"FUNC F A,\r\n{}", kErrInvalidParameterList, 1},
      {"FUNC F 1 {}", kErrInvalidParameterList, 1},
      {"FUNC F \"s\" {}", kErrInvalidParameterList, 1},
      {"FUNC F A : {}", kErrExpectingFunctionBody, 1},
      {"FUNC F A\r\nB {}", kErrExpectingFunctionBody, 2},
      {"FUNC IF {}", kErrInvalidReservedWord, 1},
      {"FUNC F A, WHILE {}", kErrInvalidReservedWord, 1},
      {"FUNC 3 {}", kErrExpectingFunctionName, 1},
      {"FUNC F {}\r\nFUNC F {}", kErrFunctionRedefinition, 2},
      {"{\r\nFUNC F {}\r\n}", kErrFunctionInBlock, 2},
      {"FUNC F A", kErrInvalidParameterList, 1},
      {"FUNC F {\r\n BREAK\r\n}\r\nWHILE 1 { F }", kErrBreakOutsideWhileInFunction, 2},
      {"RETURN", kErrReturnOutsideFunction, 1},
      {"BREAK", kErrBreakOutsideWhile, 1},
      {"FUNC F {\r\n}\r\nF\r\nX = 1/0", kErrDivisionByZero, 4},
      {"FUNC F {\r\n X = 1/0\r\n}\r\n\r\nF", kErrDivisionByZero, 2},
  };
  ExpectErrors(cases, std::size(cases));
}

// An error code keeps 16 bits, so "ERROR 65536 + 7" arrives as 7. An "ELSE" must directly follow
// the block of its "IF"; a statement between them cuts it off. A block left open is reported at
// the end of the source, not where it began.
TEST(Interpreter, StatementFaults) {
  const SceneErrorCase cases[] = {
      {"\r\n\r\nX = 1/0", kErrDivisionByZero, 3},
      {"{\r\nX = 1", kErrBlockOpenAtEnd, 2},
      {"X = 1\r\n}", kErrExtraCloseBrace, 2},
      {"GLOBAL R = 1\r\nIF 0 {\r\n}\r\nR = 2\r\nELSE {\r\n}", kErrElseWithoutIf, 5},
      {"ELSE {}", kErrElseWithoutIf, 1},
      {"IF 1 :", kErrExpectingIfBody, 1},
      {"IF 1", kErrExpectingIfBody, 1},
      {"IF 0 {} ELSE X", kErrExpectingElseBody, 1},
      {"WHILE 0 :", kErrExpectingWhileBody, 1},
      {"SQRT 4", kErrReservedWordAtStart, 1},
      {"ON", kErrReservedWordAtStart, 1},
      {", 1", kErrInvalidComma, 1},
      {"AS 1", kErrInvalidAs, 1},
      {"5", kErrNumericValueAtStart, 1},
      {"\"text\"", kErrQuotedStringAtStart, 1},
      {"(", kErrInvalidSymbolAtStart, 1},
      {"NONOBSCURING", kErrInvalidSymbolAtStart, 1},
      {"PUSH 1", kErrExpectingDelimiter, 1},
      {"WHILE 1 { BREAK X }", kErrExpectingDelimiter, 1},
      {"END X", kErrExpectingDelimiter, 1},
      {"\r\nERROR 200", 200, 2},
      {"ERROR 65536 + 7", 7, 1},
      {"OBJECT 7\r\n:", kErrExpectingObjectBody, 2},
  };
  ExpectErrors(cases, std::size(cases));
}

TEST(Interpreter, WorkLimitsStopHostileScenes) {
  // Debug limits first (with room to reach them), then the limits that always hold.
  struct Case {
    // The last scene doubles its string with each call, from 1000 characters to over a million
    // after ten. It must therefore fail on the string's length long before the depth of 2000 is
    // reached.
    std::string scene;
    uint16_t flags;
    uint32_t tokens;
    uint32_t depth;  // structures and saved drawing states
    uint16_t error;
  } cases[] = {
      {"WHILE 1 {}", kRunDebug, 10000000, 100000, kErrLoopIterationOverflow},
      {"FUNC F { F }\r\nF", kRunDebug, 10000000, 100000, kErrStructureStackOverflow},
      {"WHILE 1 { PUSH }", kRunDebug, 10000000, 100000, kErrTransformationStackOverflow},
      {"WHILE 1 {}", 0, 2000, 100000, kErrLoopIterationOverflow},
      {"I = 0: WHILE 1 { I = I + 1 }", 0, 2000, 100000, kErrLoopIterationOverflow},
      {"FUNC F { F }\r\nF", 0, 10000000, 2000, kErrInsufficientMemory},
      {"WHILE 1 { PUSH }", 0, 10000000, 2000, kErrInsufficientMemory},
      {"FUNC F A$ { LOCAL B$ = A$ + A$: F B$ }\r\nF \"" + std::string(1000, 'x') + "\"", 0, 10000000, 2000,
       kErrStringTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    // For the debug rows these values are set so high that the debug checks have to stop the scene
    // first. In the other rows one of them is low: 2000 tokens end an endless loop, even an empty
    // one, and a depth of 2000 ends recursion or repeated "PUSH".
    world.w().limits.tokensPerRun = c.tokens;
    world.w().limits.structureDepth = c.depth;
    world.w().limits.drawingStack = c.depth;
    EXPECT_EQ(world.Run(c.scene, static_cast<uint16_t>(kRunNoBox | c.flags)).error, c.error);
  }
}

TEST(Interpreter, DeepRecursionOfStringsIsBoundedByThePool) {
  World world;
  // One mebibyte holds at most 17 strings of 60000 characters, 1020000 bytes. Each unfinished call
  // keeps its own, so the pool runs out while the recursion is still shallow.
  world.w().limits.poolBytes = 1 << 20;
  RunResult r = world.Run("FUNC F A$ { LOCAL B$ = A$: F B$ }\r\nF \"" + std::string(60000, 'x') + "\"");
  EXPECT_EQ(r.error, kErrInsufficientMemory);
}

TEST(Interpreter, CallsAFunctionOfTheSourceByName) {
  World world;
  const char* source = "GLOBAL T = 1\r\nFUNC AIM X, Y { GLOBAL R = X * Y }\r\nFUNC NAMED A, B$ { MODEL B$ }\r\n";
  // The name is given in lower case and still finds AIM. T is set at the top level of the source,
  // so its absence below proves that a call by name runs the function alone.
  RunResult r = world.Call(source, "aim", {3, 4}, 0, nullptr, kRunNoBox | kRunSourceIsText);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(world.Global("R"), 12);
  EXPECT_TRUE(std::isnan(world.Global("T")));  // the top level did not run

  // The source stays in memory: further calls need no source.
  r = world.Call(nullptr, "NAMED", {1, 0}, 2, "oak");
  EXPECT_EQ(r.error, kErrModelOpen);
  EXPECT_EQ(world.os.reads.count("oak.MDL"), 1u);

  r = world.Call(nullptr, "MISSING", {});
  EXPECT_EQ(r.error, kErrUndefinedCallFunction);
  EXPECT_EQ(r.line, 0);
  r = world.Call(nullptr, "AIM", {1});
  EXPECT_EQ(r.error, kErrCallParameterCount);
  EXPECT_TRUE(std::isnan(world.Global("T")));

  // Values that are not given read as 0.
  uint32_t result = LoadWorldFunc(world.engine, world.os, nullptr, nullptr, "AIM", 2, nullptr, 0, nullptr, kRunNoBox);
  EXPECT_EQ(result, 0u);
  // R was 12 after the first call, so 0 shows that the function did run again.
  EXPECT_EQ(world.Global("R"), 0);
}

TEST(Interpreter, SourceFileIsReadOnceWhileItsNameIsUnchanged) {
  World world;
  world.os.Put("SCENES\\COUNT.WDF", "GLOBAL C\r\nC = C + 1\r\n");
  ASSERT_EQ(world.RunFile("Scenes\\Count").error, 0);
  ASSERT_EQ(world.RunFile("SCENES\\COUNT").error, 0);
  ASSERT_EQ(world.RunFile("scenes\\count.WDF").error, 0);
  // Reads are counted under the spelling that was asked for. The two later runs differ in case and
  // in the extension, yet neither adds an entry, so names are compared without regard to case and
  // after ".WDF" is added.
  EXPECT_EQ(world.os.reads["Scenes\\Count.WDF"], 1);
  EXPECT_EQ(world.os.reads.size(), 1u);
  // "GLOBAL C" without a value keeps a global that exists, so each run adds one. The count
  // therefore also shows how often the source has run.
  EXPECT_EQ(world.Global("C"), 3);
  // The flag forces a new read although the name matches; it is recorded under the new spelling.
  // This is the fourth run, and the call without source or name below is the fifth.
  ASSERT_EQ(world.RunFile("SCENES\\COUNT", kRunNoBox | kRunReread).error, 0);
  EXPECT_EQ(world.os.reads["SCENES\\COUNT.WDF"], 1);
  ASSERT_EQ(world.Call(nullptr, nullptr, {}).error, 0);
  EXPECT_EQ(world.Global("C"), 5);

  // A failed read keeps the source in memory.
  EXPECT_EQ(world.RunFile("OTHER").error, kErrSourceOpen);
  ASSERT_EQ(world.Call(nullptr, nullptr, {}).error, 0);
  EXPECT_EQ(world.Global("C"), 6);
}

TEST(Interpreter, NoSourceAtAll) {
  World world;
  RunResult r = world.Call(nullptr, nullptr, {});
  EXPECT_EQ(r.error, kErrNoSourceFile);
  EXPECT_EQ(r.line, 0);
}

// The source stays in memory after a failed scan but does not count as scanned. Without the
// repeat, the second call could run F from a half-finished list of functions.
TEST(Interpreter, FailedScanIsRepeatedOnTheNextCall) {
  World world;
  world.os.Put("A.WDF", "FUNC F {}\r\nFUNC F {}\r\n");
  EXPECT_EQ(world.RunFile("A").error, kErrFunctionRedefinition);
  EXPECT_EQ(world.Call(nullptr, "F", {}).error, kErrFunctionRedefinition);
}

TEST(Interpreter, ErrorsAreShownUnlessAskedNotTo) {
  World world;
  world.os.Put("C:\\SCENES\\BAD.WDF", "\r\nX = 1/0\r\n");
  int owner = 0;
  uint32_t r = LoadWorldFunc(world.engine, world.os, &owner, "C:\\SCENES\\BAD", nullptr, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ(r, kErrDivisionByZero | (2u << 16));
  ASSERT_EQ(world.os.boxes.size(), 1u);
  EXPECT_EQ(world.os.boxes[0].first, &owner);
  EXPECT_EQ(world.os.boxes[0].second, "Error reading \"C:\\SCENES\\BAD.WDF\"\n\nDivision by zero in line 2");

  world.os.boxes.clear();
  // No source is passed, yet the message names the file loaded earlier. As the fault has no line,
  // the text ends without "in line".
  world.Call(nullptr, "NONE", {}, 0, nullptr, 0);
  ASSERT_EQ(world.os.boxes.size(), 1u);
  EXPECT_EQ(world.os.boxes[0].second,
            "Error reading \"C:\\SCENES\\BAD.WDF\"\n\nUndefined function name in VKLoadWorldFunc call");

  world.os.boxes.clear();
  // Source given as text has no file name, so the quotes in the message are empty.
  EXPECT_EQ(world.Run("ERROR 200", kRunSourceIsText).error, 200);
  ASSERT_EQ(world.os.boxes.size(), 1u);
  EXPECT_EQ(world.os.boxes[0].second, "Error reading \"\"\n\nUser error in line 1");

  world.os.boxes.clear();
  // The message must name the file that could not be opened, not the one still in memory from
  // before.
  EXPECT_EQ(world.RunFile("C:\\SCENES\\GONE", 0).error, kErrSourceOpen);
  ASSERT_EQ(world.os.boxes.size(), 1u);
  EXPECT_EQ(world.os.boxes[0].second, "Error reading \"C:\\SCENES\\GONE.WDF\"\n\nCan't open source file");

  world.os.boxes.clear();
  world.Run("X = 1/0");
  EXPECT_TRUE(world.os.boxes.empty());
}

// Scenes can raise numbers of their own with "ERROR", so a number beyond the built-in texts needs
// a text too. 120 and 121 pin down that border: inserting or removing a text would shift the
// numbers that callers receive.
TEST(Interpreter, ErrorTextsAreNumbered) {
  EXPECT_STREQ(WorldErrorText(1), "Internal error: Expression evaluation");
  EXPECT_STREQ(WorldErrorText(43), "{...} block remains open at end of source file");
  EXPECT_STREQ(WorldErrorText(120), "Insufficient memory");
  EXPECT_STREQ(WorldErrorText(121), "User error");
  EXPECT_STREQ(WorldErrorText(200), "User error");
}

}  // namespace
}  // namespace vk::engine::testing
