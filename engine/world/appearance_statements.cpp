// Colours, properties, view mode, light, fog, shadow, background, clipping, north, object
// blocks, deletion, traps and star targets.
#include <cmath>
#include <cstring>
#include <new>

#include "scene_store.h"
#include "traps.h"
#include "world_number.h"
#include "world_run.h"

namespace vk::engine {

namespace {

// Tested on the float, before the cast to 16 bits, because converting an out-of-range float is
// undefined. NaN fails both comparisons and is refused too.
bool ValidColourNumber(float v) { return v >= 0 && v < 65536; }

// Returns 0 for a token that names no property, which SetStatement takes as a syntax error. Two
// spellings of a property share one bit.
uint32_t PropertyBits(uint16_t t) {
  switch (t) {
    case kTokLight:
      return kPropLight;
    case kTokAmbient:
      return kPropAmbient;
    case kTokDepth:
      return kPropDepth;
    case kTokFog:
      return kPropFog;
    case kTokShadow:
      return kPropShadow;
    case kTokTexture:
      return kPropTexture;
    case kTokBackground:
      return kPropBackground;
    case kTokSmooth:
      return kPropSmooth;
    case kTokTranslucent:
    case kTokTranslucence:
      return kPropTranslucent;
    case kTokNonObscuring:
    case kTokNonObscuringDash:
      return kPropNonObscuring;
    case kTokEffects:
      return kPropEffects;
    default:
      return 0;
  }
}

}  // namespace

// Runs the statement whose first token t has already been read, so each case begins at the first
// operand. Settings go straight into the drawing or light state and hold for the statements that
// follow; a false return ends the statement with an error.
bool WorldRun::AppearanceStatement(uint16_t t) {
  DrawingState& d = world_.drawing;
  LightState& l = world_.light;
  float v = 0;
  switch (t) {
    case kTokRgb:
      return ColourDefinition(false);
    case kTokMaterial:
      return ColourDefinition(true);
    case kTokColour: {
      uint16_t n = 0;
      if (!ColourNumber(&n, true)) return false;
      d.colour = n;
      return true;
    }
    // Reflectance and shininess stay in the light state, where a later RGB definition picks them
    // up; a material definition brings its own.
    case kTokReflectance:
      if (!ReadValue(&v)) return false;
      l.reflectance = v;
      return true;
    case kTokShininess:
      if (!ReadValue(&v)) return false;
      // The scene gives a fraction and the state holds it scaled by 128: 0.5 is stored as 64.
      // ColourDefinition applies the same factor to its own value, so both sources agree.
      l.shininess = v * 128;
      return true;
    case kTokTranslucent:
    case kTokTranslucence:
      if (!ReadValue(&v)) return false;
      // The fraction is scaled to a byte, 1 becoming 255.
      d.translucency = static_cast<uint8_t>(TruncateToU32(v * 255));
      return true;
    case kTokSet:
      return SetStatement();
    case kTokView:
      if (!ReadValue(&v)) return false;
      // Written as a negated range so that NaN is refused as well. What passes is cut to 0, 1 or
      // 2.
      if (!(v >= 0 && v < 3)) return Fail(kErrInvalidViewMode);
      d.viewMode = static_cast<uint16_t>(v);
      return true;
    case kTokLight:
      return LightStatement();
    case kTokFog:
      return FogStatement();
    case kTokShadow:
    case kTokBackground: {
      uint16_t n = 0;
      if (!ColourNumber(&n, true)) return false;
      uint16_t& colour = t == kTokShadow ? l.shadowColour : l.backgroundColour;
      // Work is marked pending only when the number differs, so repeating a scene's setting costs
      // no rebuild. A background change also touches the textures.
      if (colour != n) {
        colour = n;
        world_.store.pending |=
            kPendingBackgroundLists | kPendingObjectLists | (t == kTokBackground ? uint32_t{kPendingTextures} : 0u);
      }
      return true;
    }
    case kTokClip:
      return ClipStatement();
    case kTokNorth: {
      if (!ReadValue(&v)) return false;
      float a = v * kWorldDegree;
      // The angle turns from +y towards +x: 0 gives (0, 1) and 90 degrees about (1, 0). The z part
      // is kept, and the light direction is computed again only if x or y changed.
      Vec3 north{Sinf(a), Cosf(a), l.north.z};
      if (north.x != l.north.x || north.y != l.north.y) {
        l.north = north;
        ComputeLightDirection(world_);
      }
      return true;
    }
    case kTokObject:
      return ObjectStatement();
    case kTokDelete:
    case kTokDeleteModel: {
      if (!ReadValue(&v)) return false;
      uint32_t n = TruncateToU32(v);
      // Deleting what is not there is no error of the scene.
      DeleteSceneObject(world_, t == kTokDelete ? n : 0, t == kTokDeleteModel ? n : 0);
      return true;
    }
    case kTokTrap:
      return TrapStatement();
    case kTokStar:
      return StarStatement();
    default:
      return Fail(kErrInvalidSymbolAtStart);
  }
}

// Reads an expression as a palette index and writes *number only on success. Statements that use a
// colour need a defined entry; a definition passes false for mustBeDefined, since it may name an
// index the palette does not have yet.
bool WorldRun::ColourNumber(uint16_t* number, bool mustBeDefined) {
  float v = 0;
  if (!ReadValue(&v)) return false;
  if (!ValidColourNumber(v)) return Fail(kErrInvalidColour);
  auto n = static_cast<uint16_t>(v);
  if (mustBeDefined && (n >= world_.palette.size() || !world_.palette[n].defined)) return Fail(kErrUndefinedColour);
  *number = n;
  return true;
}

// Reads red, green and blue, for a material also reflectance and shininess, then AS and the
// palette index. The entry is written last, so a statement that fails leaves the old colour in
// place.
bool WorldRun::ColourDefinition(bool material) {
  float rgb[3];
  if (!ReadValues(rgb, 3, kErrExpectingRGB)) return false;
  float reflectance = world_.light.reflectance, shininess = world_.light.shininess;
  if (material) {
    if (!ExpectComma(kErrExpectingComma) || !ReadValue(&reflectance)) return false;
    if (!ExpectComma(kErrExpectingComma) || !ReadValue(&shininess)) return false;
    shininess *= 128;
  }
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (t != kTokAs) return Fail(kErrExpectingAsColour);
  uint16_t n = 0;
  if (!ColourNumber(&n, false)) return false;
  auto& palette = world_.palette;
  if (n >= palette.size()) {
    try {
      // The 50 spare entries spare a resize for each new colour: defining 200 in a smaller palette
      // makes it 250 long. Entries not yet defined are caught by the defined test in ColourNumber.
      palette.resize(size_t{n} + 50);
    } catch (const std::bad_alloc&) {
      return Fail(kErrInsufficientMemory);
    }
  }
  MaterialEntry e;
  e.red = static_cast<uint8_t>(TruncateToU32(rgb[0]));
  e.green = static_cast<uint8_t>(TruncateToU32(rgb[1]));
  e.blue = static_cast<uint8_t>(TruncateToU32(rgb[2]));
  e.defined = 1;
  e.specular = reflectance;
  e.shininess = shininess;
  // The reference is taken after the resize, which may move the entries.
  MaterialEntry& old = palette[n];
  // A first definition counts as a change whatever its values; the same definition given again
  // marks nothing pending.
  if (!old.defined || old.red != e.red || old.green != e.green || old.blue != e.blue || old.specular != e.specular ||
      old.shininess != e.shininess)
    world_.store.pending |= kPendingBackgroundLists | kPendingObjectLists;
  old = e;
  return true;
}

// Reads pairs of property and value, separated by commas, and applies each pair as it is read.
// Pairs before a faulty one therefore stay in effect.
bool WorldRun::SetStatement() {
  uint32_t& p = world_.drawing.properties;
  for (;;) {
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    uint32_t bits = PropertyBits(t);
    if (bits == 0) return Fail(kErrExpectingSetProperty);
    float v = 0;
    uint16_t u = NextToken();
    if (u == kTokFailed) return false;
    if (u == kTokOn || u == kTokOff) {
      v = u == kTokOn ? 1.0f : 0.0f;
    } else {
      // The token is the start of an expression, which ReadValue must see from its beginning. Any
      // nonzero result switches the property on.
      PushBack(u);
      if (!ReadValue(&v)) return false;
    }
    if (v != 0) {
      p |= bits;
      // Ambient implies light, but switching on light or effects drops ambient, so order matters:
      // ambient then light leaves light without ambient, while light then ambient leaves both set.
      if (t == kTokLight || t == kTokEffects) p &= ~kPropAmbient;
      if (t == kTokAmbient) p |= kPropLight;
    } else {
      // Switching effects off clears a mask of its own instead of the bits that switching them on
      // sets.
      p &= ~(t == kTokEffects ? kPropEffectsOff : bits);
    }
    u = NextToken();
    if (u == kTokFailed) return false;
    if (u == kTokComma) continue;
    if (!EndsStatement(u)) return Fail(kErrExpectingDelimiter);
    // The delimiter is left for the caller, which has to see where the statement ends.
    PushBack(u);
    return true;
  }
}

// Takes azimuth, elevation and distance, then optionally four day levels, then optionally two
// night levels. The position is applied before the levels are read, so it stays even if they are
// faulty.
bool WorldRun::LightStatement() {
  LightState& l = world_.light;
  float v[3];
  if (!ReadValues(v, 3, kErrExpectingComma)) return false;
  bool moved = false;
  // With a day of the year set, the azimuth and elevation in the statement are read but ignored;
  // the distance still counts.
  if (l.dayOfYear == 0) {
    float azimuth = v[0] * kWorldDegree, elevation = v[1] * kWorldDegree;
    moved = azimuth != l.sunAzimuth || elevation != l.sunElevation;
    l.sunAzimuth = azimuth;
    l.sunElevation = elevation;
  }
  moved = moved || v[2] != l.distance;
  l.distance = v[2];
  if (moved) ComputeLightDirection(world_);

  // Starting from the present levels lets the night pair be left out without changing it.
  float day[4] = {l.dayAmbient, l.dayDiffuse, l.daySpecular, l.daySky};
  float night[2] = {l.nightAmbient, l.nightSky};
  bool more = false;
  if (!NextIsComma(&more)) return false;
  if (!more) return true;
  if (!ReadValues(day, 4, kErrExpectingComma)) return false;
  if (!OptionalComma(&more, kErrExpectingComma)) return false;
  if (more && !ReadValues(night, 2, kErrExpectingComma)) return false;
  bool changed = day[0] != l.dayAmbient || day[1] != l.dayDiffuse || day[2] != l.daySpecular || day[3] != l.daySky ||
                 night[0] != l.nightAmbient || night[1] != l.nightSky;
  if (!changed) return true;
  l.dayAmbient = day[0], l.dayDiffuse = day[1], l.daySpecular = day[2], l.daySky = day[3];
  l.nightAmbient = night[0], l.nightSky = night[1];
  float f = l.daylight;
  // Ambient and sky slide from the night level to the day level with the daylight f: night 0.2 and
  // day 0.8 at f = 0.5 give 0.5. Diffuse and specular have no night level and fade to 0 with f.
  float ambient = l.nightAmbient + (l.dayAmbient - l.nightAmbient) * f;
  float sky = l.nightSky + (l.daySky - l.nightSky) * f;
  float diffuse = l.dayDiffuse * f, specular = l.daySpecular * f;
  // Only the blended levels decide whether anything is pending. At f = 0 a new day diffuse is
  // stored, yet the current diffuse stays 0 and that change alone rebuilds nothing.
  if (ambient != l.ambient || sky != l.sky || diffuse != l.diffuse || specular != l.specular)
    world_.store.pending |= kPendingBackgroundLists;
  l.ambient = ambient, l.sky = sky, l.diffuse = diffuse, l.specular = specular;
  return true;
}

// Kind, colour, start, end and density are all required, and all are read before the first is
// stored, so a faulty statement leaves the old fog whole.
bool WorldRun::FogStatement() {
  LightState& l = world_.light;
  float kind = 0, range[3];
  uint16_t colour = 0;
  if (!ReadValue(&kind) || !ExpectComma(kErrExpectingComma)) return false;
  if (!ColourNumber(&colour, true) || !ExpectComma(kErrExpectingComma)) return false;
  if (!ReadValues(range, 3, kErrExpectingComma)) return false;
  auto k = static_cast<uint8_t>(TruncateToU32(kind));
  if (k != l.fogKind || colour != l.fogColour || range[0] != l.fogStart || range[1] != l.fogEnd ||
      range[2] != l.fogDensity) {
    l.fogKind = k, l.fogColour = colour, l.fogStart = range[0], l.fogEnd = range[1], l.fogDensity = range[2];
    world_.store.pending |= kPendingBackgroundLists | kPendingObjectLists | kPendingTextures;
  }
  return true;
}

bool WorldRun::ClipStatement() {
  LightState& l = world_.light;
  float v[2];
  if (!ReadValues(v, 2, kErrExpectingComma)) return false;
  // Default and current distances are set together, so a current range that had moved away from
  // its default is reset here. The optional second pair sets the background's own range; left out,
  // that range stays as it was.
  l.nearDefault = l.nearCurrent = v[0];
  l.farDefault = l.farCurrent = v[1];
  world_.store.pending |= kPendingBackgroundLists | kPendingObjectLists;
  bool more = false;
  if (!NextIsComma(&more)) return false;
  if (!more) return true;
  if (!ReadValues(v, 2, kErrExpectingComma)) return false;
  l.backgroundNear = v[0];
  l.backgroundFar = v[1];
  return true;
}

// Only opens the block: it records the structure and the object number and checks for the brace,
// leaving the body unread. Line ends are skipped, so the brace may stand on a later line.
bool WorldRun::ObjectStatement() {
  float v = 0;
  if (!ReadValue(&v)) return false;
  if (!PushStructure(kObjectBody)) return false;
  world_.drawing.objectNumber = TruncateToU32(v);
  uint16_t t = 0;
  if (!SkipLineEnds(&t)) return false;
  if (t != kTokOpenBrace) return Fail(kErrExpectingObjectBody);
  return true;
}

// The number of values chooses the kind of trap. A position alone makes a point trap, a target
// added to it a rolling trap, and five more values a throwing trap with optional extras. Values
// left out stay 0 from the initialisers.
bool WorldRun::TrapStatement() {
  // Read into aligned values; the record itself is packed.
  float number = 0, position[3] = {}, target[3] = {}, five[5] = {}, optional[4] = {};
  uint16_t flags = 0;
  std::string name;
  bool more = false;
  if (!ReadValue(&number) || !ExpectComma(kErrExpectingComma)) return false;
  if (!ReadText(&name) || !ExpectComma(kErrExpectingComma)) return false;
  if (!ReadValues(position, 3, kErrExpectingComma)) return false;
  if (!OptionalComma(&more, kErrExpectingComma)) return false;
  if (!more) {
    flags = kTrapPoint;
  } else {
    if (!ReadValues(target, 3, kErrExpectingComma)) return false;
    if (!OptionalComma(&more, kErrExpectingComma)) return false;
    if (!more) {
      flags = kTrapRolling;
    } else {
      if (!ReadValues(five, 5, kErrExpectingComma)) return false;
      // A zero in the first of the five is a marker, not a value: the real one follows the other
      // four. So 0, a, b, c, d, 25 puts 25 in five[0] and makes an angle trap.
      bool angle = five[0] == 0;
      if (angle && (!ExpectComma(kErrExpectingComma) || !ReadValue(&five[0]))) return false;
      flags = angle ? kTrapAngle : 0;
      // The disc tilt, and for an angle trap pitch, roll and yaw, each after a comma.
      for (int i = 0; i < (angle ? 4 : 1); ++i) {
        if (!OptionalComma(&more, kErrExpectingComma)) return false;
        if (!more) break;
        if (!ReadValue(&optional[i])) return false;
      }
    }
  }
  TrapDefinition d{};
  d.size = sizeof(TrapDefinition);
  d.trap = TruncateToU32(number);
  std::memcpy(d.position, position, sizeof position);
  std::memcpy(d.target, target, sizeof target);
  d.speedOrMeasuringDistance = five[0];
  d.elevationOrMeasuredHeight = five[1];
  d.lowest = five[2];
  d.highest = five[3];
  d.azimuthSpread = five[4];
  d.discTilt = optional[0];
  d.pitch = optional[1];
  d.roll = optional[2];
  d.yaw = optional[3];
  d.flags = flags;
  uint16_t e = DefineTrap(engine_, &d);
  if (e == vk::kInsufficientMemory) return Fail(kErrInsufficientMemory);
  // Apart from lack of memory, every refusal by DefineTrap becomes the one scene error.
  if (e != 0) return Fail(kErrInvalidTrap);
  return true;
}

bool WorldRun::StarStatement() {
  float number = 0;
  if (!ReadValue(&number) || !ExpectComma(kErrExpectingComma)) return false;
  uint32_t n = TruncateToU32(number);
  auto& stars = world_.stars;
  if (n >= stars.size()) {
    // The limit is checked before the resize, so an oversized number is an error instead of a huge
    // allocation. Within it, number 12 makes a table of 22.
    if (n >= world_.limits.tableEntries) return Fail(kErrInsufficientMemory);
    try {
      stars.resize(size_t{n} + 10);
    } catch (const std::bad_alloc&) {
      return Fail(kErrInsufficientMemory);
    }
  }
  // The entry stays undefined until everything has been checked, so a faulty statement also
  // withdraws an earlier definition of the same number.
  stars[n].defined = 0;
  std::string name;
  float centre[3], facing[3], values[4];
  if (!ReadText(&name) || !ExpectComma(kErrExpectingComma)) return false;
  if (!ReadValues(centre, 3, kErrExpectingComma) || !ExpectComma(kErrExpectingComma)) return false;
  if (!ReadValues(facing, 3, kErrExpectingComma)) return false;
  // The normal runs from the centre towards the facing point with the height dropped, which keeps
  // the star upright. A facing point straight above or below the centre leaves no direction and is
  // refused, as is NaN.
  Vec3 normal{facing[0] - centre[0], facing[1] - centre[1], 0};
  if (!(Length(normal) > 0)) return Fail(kErrInvalidStar);
  if (!ExpectComma(kErrExpectingComma) || !ReadValues(values, 4, kErrExpectingComma)) return false;
  StarTarget& s = stars[n];
  s.centre = FromArray(centre);
  s.normal = Normalise(normal);
  // A horizontal unit vector in the star's plane: for a normal of (0, 1, 0) it is (-1, 0, 0).
  s.across = Normalise(Cross(kAxisZ, s.normal));
  s.sectors = static_cast<uint16_t>(TruncateToU32(values[0]));
  s.sectorAngle = values[1] * kWorldDegree;
  s.rings = static_cast<uint16_t>(TruncateToU32(values[2]));
  s.ringWidth = static_cast<float>(TruncateToU32(values[3]) & 0xFFFF);
  // Checked after the conversions, so a count or ring width that was cut to 0 is refused too.
  if (s.sectors == 0 || s.rings == 0 || s.sectorAngle == 0 || s.ringWidth == 0) return Fail(kErrInvalidStar);
  s.defined = 1;
  return true;
}

}  // namespace vk::engine
