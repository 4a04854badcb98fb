// The solid faces of the scene as the line-of-sight test reads them: objects with their flag
// bits and bounding boxes, vertices in scene coordinates, faces as triangle lists over global
// vertex indices. The scene store presents its arrays through this; tests build a FaceList.
#pragma once

#include <cstdint>
#include <vector>

#include "vec3.h"

namespace vk::engine {

// Object flag bits the line of sight looks at.
enum : uint32_t {
  kObjectFilled = 0x00003,  // 1 filled, 2 filled and two-sided
  kObjectTwoSided = 0x00002,
  kObjectLineStrip = 0x00004,
  kObjectBackground = 0x00400,
  kObjectTranslucent = 0x01000,
  kObjectHidden = 0x04000,
  kObjectText = 0x08000,
  kObjectModelInstance = 0x10000,
  kObjectNonObscuring = 0x20000,
  kObjectNeverObscures = 0x3D404,
};

struct SightObject {
  uint32_t flags = 0;
  Vec3 lowest, highest;  // bounding box of its vertices
  uint32_t firstVertex = 0, vertexCount = 0;
  uint32_t firstFace = 0, faceCount = 0;
};

struct SightFace {
  Vec3 normal;  // unit
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;  // three per triangle
};

class SceneFaces {
 public:
  virtual ~SceneFaces() = default;
  virtual uint32_t ObjectCount() const = 0;
  virtual SightObject Object(uint32_t i) const = 0;
  virtual uint32_t VertexCount() const = 0;  // of the whole scene
  virtual Vec3 Vertex(uint32_t i) const = 0;
  virtual uint32_t FaceCount() const = 0;
  virtual SightFace Face(uint32_t i) const = 0;
  virtual uint32_t IndexCount() const = 0;
  virtual uint32_t Index(uint32_t i) const = 0;
};

// A scene held in plain arrays.
class FaceList : public SceneFaces {
 public:
  std::vector<SightObject> objects;
  std::vector<Vec3> vertices;
  std::vector<SightFace> faces;
  std::vector<uint32_t> indices;

  uint32_t ObjectCount() const override { return static_cast<uint32_t>(objects.size()); }
  SightObject Object(uint32_t i) const override { return objects[i]; }
  uint32_t VertexCount() const override { return static_cast<uint32_t>(vertices.size()); }
  Vec3 Vertex(uint32_t i) const override { return vertices[i]; }
  uint32_t FaceCount() const override { return static_cast<uint32_t>(faces.size()); }
  SightFace Face(uint32_t i) const override { return faces[i]; }
  uint32_t IndexCount() const override { return static_cast<uint32_t>(indices.size()); }
  uint32_t Index(uint32_t i) const override { return indices[i]; }

  // Appends an object of flat polygons (each a fan of its points), with its box and normals.
  void AddObject(uint32_t flags, const std::vector<std::vector<Vec3>>& polygons);
};

}  // namespace vk::engine
