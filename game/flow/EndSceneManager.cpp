#include "flow/EndSceneManager.h"

#include "ads/AdsHandler.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "flow/Panel.h"

void EndSceneManager::Reflect(engine::Reflector& r) {
  r.field("_restartbtn", _restartbtn);
  r.field("_quitbtn", _quitbtn);
  r.field("_victoryTxt", _victoryTxt);
  r.field("_endtimelineDirector", _endtimelineDirector);  // PlayableDirector
}

void EndSceneManager::Start() {
  flow::ShowPanel(_restartbtn, false);
  flow::ShowPanel(_quitbtn, false);
  flow::ShowPanel(_victoryTxt, false);
  // The game is won: keys, doors, settings and the tutorial flag all go.
  engine::Prefs::DeleteAll();
  if (_endtimelineDirector) {
    _endtimelineDirector->stopped.Add(this, &EndSceneManager::OnTimeLineEnd);
  } else {
    // Without a timeline the victory would never come: offer it at once.
    engine::Log::Warning("EndSceneManager has no ending timeline; the victory shows at once");
    OnTimeLineEnd(nullptr);
  }
}

void EndSceneManager::OnTimeLineEnd(engine::PlayableDirector* /*timeline*/) {
  AdsHandler::RequestInterstitial("GameComplete");
  flow::ShowPanel(_restartbtn, true);
  flow::ShowPanel(_quitbtn, true);
  flow::ShowPanel(_victoryTxt, true);
}

void EndSceneManager::Restart() {
  AdsHandler::RequestInterstitial("Restart");
  engine::SceneManager::LoadScene("GamePlay");
}

void EndSceneManager::Quit() { engine::Application::Quit(); }
