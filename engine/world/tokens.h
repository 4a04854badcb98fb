// Token codes of the scene language: a keyword's code is its position in the keyword table
// (longer keywords stand before those they begin with), then the codes of the reader.
#pragma once

#include <cstdint>

namespace vk::engine {

enum Token : uint16_t {
  kTokPower, kTokTimes, kTokDivide, kTokAnd, kTokAmpersand, kTokOr, kTokBar, kTokXor, kTokCaret,
  kTokShiftLeft, kTokShiftRight, kTokLessEqual, kTokGreaterEqual, kTokNotEqual, kTokBangEqual,
  kTokEqual, kTokLess, kTokGreater, kTokCloseParen, kTokMinus, kTokPlus, kTokTilde, kTokBang,
  kTokNot, kTokSqrt, kTokAbs, kTokInt, kTokSin, kTokCos, kTokTan, kTokAsin, kTokAcos, kTokAtan,
  kTokLog, kTokLn, kTokExp, kTokOpenParen, kTokFunction, kTokFunc, kTokIf, kTokElse, kTokWhile,
  kTokBreak, kTokReturn, kTokPush, kTokPop, kTokDiscard, kTokEnter, kTokExit, kTokState,
  kTokSave, kTokRestore, kTokApply, kTokPreApply, kTokPostApply, kTokPre, kTokPost, kTokEnd,
  kTokError, kTokRgb, kTokMaterial, kTokLocal, kTokGlobal, kTokObject, kTokTrap, kTokStar,
  kTokClip, kTokNorth, kTokFont, kTokSet, kTokReflectance, kTokShininess, kTokLight, kTokFog,
  kTokShadow, kTokTexture, kTokBackground, kTokTranslucent, kTokTranslucence, kTokDepth,
  kTokSmooth, kTokAmbient, kTokNonObscuring, kTokNonObscuringDash, kTokEffects, kTokOn, kTokOff,
  kTokHash, kTokColour, kTokView, kTokLine, kTokFace, kTokCube, kTokSphere, kTokCylinder,
  kTokPrism, kTokCone, kTokPolygon, kTokMesh, kTokTextCentre, kTokCentre, kTokTextRight,
  kTokRight, kTokText, kTokModel, kTokPose, kTokAnimate, kTokAnim, kTokWalk, kTokTurn,
  kTokPause, kTokShow, kTokMoveX, kTokMoveY, kTokMoveZ, kTokMove, kTokScaleX, kTokScaleY,
  kTokScaleZ, kTokScale, kTokRotX, kTokRotY, kTokRotZ, kTokReflectX, kTokReflectY,
  kTokReflectZ, kTokShearXY, kTokShearXZ, kTokShearYX, kTokShearYZ, kTokShearZX, kTokShearZY,
  kTokDeleteModel, kTokDelete, kTokReset, kTokAs, kTokComma, kTokOpenBrace, kTokCloseBrace,
  kTokColon,
  kTokLineEnd,      // 140: a line end or the end of the source
  kTokNumber,       // 141
  kTokVariable,     // 142: a name found among the symbols
  kTokGlobalName,   // 143: a name found among the globals
  kTokUnknownName,  // 144
  kTokString,       // 145
  kTokFailed,       // 146: the reader set the error number
};

constexpr uint16_t kKeywordCount = kTokLineEnd;

// The keyword table, in table order.
extern const char* const kKeywords[kKeywordCount];

inline bool EndsStatement(uint16_t t) { return t >= kTokOpenBrace && t <= kTokLineEnd; }
inline bool EndsExpression(uint16_t t) { return t >= kTokAs && t <= kTokLineEnd; }
inline bool IsName(uint16_t t) { return t >= kTokVariable && t <= kTokUnknownName; }
inline bool IsReservedWord(uint16_t t) { return t >= kTokFunction && t <= kTokReset; }

}  // namespace vk::engine
