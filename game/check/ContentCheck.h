#pragma once
// `sneakout-sim --check`: the whole content checked as a player would need it, without playing.
// Every scene (the build list and every file under scenes/) loads; every clip named in any content
// file is in the clip manifest; then, per loaded scene: every key number opens a door or has a
// use; every objective lies on the navigation mesh and can be walked to from where the boy starts;
// the mother's three places are on the mesh and joined; every tappable object carries its tag, a
// collider on a layer the interaction ray hits, and the component its tag's handler calls.
#include <string>
#include <vector>

namespace game {

struct ContentProblem {
  std::string file;  // content file, as the loader names it
  std::string path;  // JSON path ($.clips...) or object path with component and field
  std::string what;  // what is wrong and how to mend it
};

// Runs every check; prints "ok <scene>" per scene on standard output and each problem on standard
// error. Returns the process exit status: 0 when nothing is wrong, 2 otherwise.
int RunContentCheck();

// The checks of one loaded scene (the active one), for tests.
std::vector<ContentProblem> CheckLoadedScene(const std::string& file);
// Every string "clips/..." in the JSON files under the content folder that the manifest lacks.
std::vector<ContentProblem> CheckClipNames();

}  // namespace game
