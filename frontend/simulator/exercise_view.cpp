/*
 * Forwards an exercise's stand marker calls to one GraphView and hands a refused marker's false
 * back to the caller.
 */
#include "simulator/exercise_view.h"

#include "simulator/graph_view.h"

bool GraphViewStandMarkers::HasEngine() { return m_view.EngineLoaded(); }

void GraphViewStandMarkers::RemoveStandMarkers() { m_view.RemoveStandMarkers(); }

bool GraphViewStandMarkers::AddStandMarker(int id, float x, float y) { return m_view.AddStandMarker(id, x, y); }

void GraphViewStandMarkers::Invalidate() { m_view.Repaint(); }
