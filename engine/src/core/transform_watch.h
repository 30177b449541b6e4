#pragma once
// Engine systems that keep a copy of a transform's pose (physics) hear of its moves here, so
// a frame touches only what moved instead of comparing every transform. Private to the engine.
#include <vector>

#include "engine/object.h"

namespace engine {

struct TransformWatch {
  // While on, every move of `t` (or of a parent) puts it on the moved list.
  static void Watch(Transform& t, bool on);
  // Appends the transforms that moved since the last call, each once, and empties the list.
  static void TakeMoved(std::vector<Transform*>& out);
  // Whether anything moved since the last TakeMoved: one test for a query when nothing did.
  static bool AnyMoved();
  // Puts a watched transform on the list without moving it: its object changed layer.
  static void Queue(Transform& t);
};

}  // namespace engine
