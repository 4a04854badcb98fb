// EngineObjectList: the ids of the scene objects a window put into the engine's scene, so that
// it can delete them again. Ids come from one counter shared by every list of the program; a
// window that rebuilds its whole scene deletes its objects and starts the counter again.
//
//   objects.SetEngine(&engine);
//   int id = objects.NewId();                  // then create object id through the engine
//   objects.DeleteAll();                       // VKDelete(id, 0) for each; the counter is 0 again
//
// Window thread only: the shared counter is not guarded.
#pragma once
#include <cstdint>
#include <vector>

#include "data/engine_id_source.h"

class CVKGraphDLL;

class EngineObjectList : public EngineIdSource {
 public:
  // Empties both lists and forgets the engine.
  void Init();
  void SetEngine(CVKGraphDLL* engine) { m_engine = engine; }
  CVKGraphDLL* GetEngine() const { return m_engine; }

  // The next id of the shared counter, kept in the scene ids.
  std::int32_t NewId() override;
  void AddId(std::int32_t id) { m_sceneIds.push_back(id); }
  void AddPreviewId(std::int32_t id) { m_previewIds.push_back(id); }
  // 0 when the id was a scene id (the object is deleted through the engine), -1 otherwise.
  std::int32_t DeleteId(std::int32_t id);
  // Deletes every scene object in list order and sets the shared counter back to 0.
  void DeleteAll();
  // Deletes every preview object; the counter stays.
  void DeletePreviews();
  // Drops both lists without deleting anything in the scene.
  void Free();

  const std::vector<std::int32_t>& SceneIds() const { return m_sceneIds; }
  const std::vector<std::int32_t>& PreviewIds() const { return m_previewIds; }

 private:
  CVKGraphDLL* m_engine = nullptr;
  std::vector<std::int32_t> m_sceneIds;
  std::vector<std::int32_t> m_previewIds;

  void DeleteInEngine(std::int32_t id);
};
