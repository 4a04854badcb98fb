/*
 * Hands out scene ids from a counter that the lists share and deletes the matching engine objects
 * on request. Scene and preview ids are kept apart, so clearing the previews leaves the scene
 * alone.
 */
#include "simulator/engine_object_list.h"

#include <algorithm>

#include "simulator/vkgraph_dll.h"

namespace {
// The last id given out: from 0 the next is 1.
std::int32_t g_lastId = 0;
}

void EngineObjectList::Init() {
  m_sceneIds.clear();
  m_previewIds.clear();
  m_engine = nullptr;
}

std::int32_t EngineObjectList::NewId() {
  const std::int32_t id = g_lastId + 1;
  m_sceneIds.push_back(id);
  g_lastId = id;
  return id;
}

void EngineObjectList::DeleteInEngine(std::int32_t id) {
  // The engine's answer is not examined: the id leaves the list whether or not it knew it.
  if (m_engine) m_engine->Delete(static_cast<std::uint32_t>(id), 0u);
}

std::int32_t EngineObjectList::DeleteId(std::int32_t id) {
  auto it = std::find(m_sceneIds.begin(), m_sceneIds.end(), id);
  if (it == m_sceneIds.end()) return -1;
  DeleteInEngine(id);
  // One entry goes; an id added twice stays listed once.
  m_sceneIds.erase(it);
  return 0;
}

void EngineObjectList::DeleteAll() {
  for (std::int32_t id : m_sceneIds) DeleteInEngine(id);
  m_sceneIds.clear();
  g_lastId = 0;
}

void EngineObjectList::DeletePreviews() {
  for (std::int32_t id : m_previewIds) DeleteInEngine(id);
  m_previewIds.clear();
}

void EngineObjectList::Free() {
  // Swapping with an empty vector also gives up the memory, which clear() need not do.
  std::vector<std::int32_t>().swap(m_sceneIds);
  std::vector<std::int32_t>().swap(m_previewIds);
}
