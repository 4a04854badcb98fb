// What the fuzzers feed the scene language, shared with the tests that replay the inputs they
// found: a scene text, a model file or a texture file, run with small limits so that every input
// ends quickly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk::engine::fuzz {

// Runs the bytes as a scene (with a model and a texture at hand), then animates what it built
// and calls a function of it.
void RunSceneInput(const uint8_t* data, size_t size);

// Loads the bytes as a model file, places it in every pose, animates it with each of its
// animations, turns its joints and deletes it.
void RunModelInput(const uint8_t* data, size_t size);

// Loads the bytes as the texture of a scene and of a model, draws with it and deletes what the
// scene built.
void RunTextureInput(const uint8_t* data, size_t size);

}  // namespace vk::engine::fuzz
