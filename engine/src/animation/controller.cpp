// Animator controllers: states, parameters and transitions, built in code or read from JSON.
#include <limits>

#include "animation/playback.h"

namespace engine {

// Appends one condition and returns the same transition, so calls can be chained, as in
// When(...).When(...).AtExitTime(0.9f). The parameter name is stored unchecked; only the JSON path
// checks it, in ReadCondition.
AnimatorTransition& AnimatorTransition::When(const std::string& parameter, AnimatorConditionMode mode,
                                             float threshold) {
  conditions.push_back({parameter, mode, threshold});
  return *this;
}

// Sets the flag together with the value, so an exit time of 0 stays distinct from having none.
AnimatorTransition& AnimatorTransition::AtExitTime(float normalizedTime) {
  hasExitTime = true;
  exitTime = normalizedTime;
  return *this;
}

// The reference is to the stored element, so defaults can be filled in through it right away, as
// ReadParameter does. Duplicate names are not refused here; ParameterIndex would then find only
// the first.
AnimatorParameter& AnimatorController::AddParameter(const std::string& paramName, AnimatorParameterType type) {
  AnimatorParameter p;
  p.name = paramName;
  p.type = type;
  parameters.push_back(p);
  return parameters.back();
}

AnimatorState& AnimatorController::AddState(const std::string& stateName, const AnimationClip* clip, float speed) {
  states.push_back({stateName, clip, speed});
  return states.back();
}

// Both ends are kept as names and are not looked up, so the states may be added later. The new
// transition has no conditions until the caller chains When or AtExitTime onto it.
AnimatorTransition& AnimatorController::AddTransition(const std::string& from, const std::string& to) {
  AnimatorTransition t;
  t.from = from;
  t.to = to;
  transitions.push_back(t);
  return transitions.back();
}

// The source name stays unset, and the anyState flag marks that as intended.
AnimatorTransition& AnimatorController::AddAnyStateTransition(const std::string& to) {
  AnimatorTransition t;
  t.anyState = true;
  t.to = to;
  transitions.push_back(t);
  return transitions.back();
}

// Takes ownership and returns a plain pointer for use in AnimatorState. The pointer stays good
// while owned_ grows, because only the smart pointers move, not the clips; it lives no longer than
// the controller's hold on the clip.
const AnimationClip* AnimatorController::Own(std::unique_ptr<AnimationClip> clip) {
  owned_.push_back(std::move(clip));
  return owned_.back().get();
}

// Gives null for an unknown name. The pointer is into the states container, so don't keep it
// across AddState.
const AnimatorState* AnimatorController::FindState(const std::string& stateName) const {
  int i = StateIndex(stateName);
  return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

// Linear search that returns the first match, or -1 when there is none. The JSON readers rely on
// the negative result both to refuse duplicates and to detect unknown names.
int AnimatorController::StateIndex(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::ParameterIndex(const std::string& paramName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == paramName) return static_cast<int>(i);
  return -1;
}

namespace {

using anim::TypeWord;

// Hands int's own limits to the reader as the accepted range, so that the narrowing cast keeps the
// value.
int ReadInt(const nlohmann::json& j, LoadContext& ctx) {
  return static_cast<int>(ctx.Integer(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                      "expected an integer"));
}

// Validates name and type before adding anything, then reads the default into the field that fits
// the type. Errors leave through ctx.Fail, which throws, so the code after a failed check does not
// run.
void ReadParameter(const nlohmann::json& j, AnimatorController& c, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a parameter {\"name\": ..., \"type\": ...}");
  ctx.OnlyKeys(j, {"name", "type", "default"});
  const auto* n = LoadContext::Member(j, "name");
  const auto* t = LoadContext::Member(j, "type");
  if (!n || !t) ctx.Fail("a parameter needs \"name\" and \"type\"");
  std::string name;
  {
    LoadContext::Scope s(ctx, "name");
    name = ctx.String(*n);
    if (name.empty()) ctx.Fail("a parameter needs a name");
    // Conditions refer to parameters by name and the lookup stops at the first match, so a second
    // parameter of the same name could not be reached.
    if (c.ParameterIndex(name) >= 0) ctx.Fail("parameter \"" + name + "\" is declared twice");
  }
  // Needs no initial value: each branch below either assigns it or ends in Fail.
  AnimatorParameterType type;
  {
    LoadContext::Scope s(ctx, "type");
    std::string w = ctx.String(*t);
    if (w == "float") type = AnimatorParameterType::Float;
    else if (w == "int") type = AnimatorParameterType::Int;
    else if (w == "bool") type = AnimatorParameterType::Bool;
    else if (w == "trigger") type = AnimatorParameterType::Trigger;
    else ctx.Fail("unknown parameter type \"" + w + "\"; expected \"float\", \"int\", \"bool\" or \"trigger\"");
  }
  // Added before its default is read. If the default is bad, the exception discards the whole
  // controller, so no half-read parameter survives.
  AnimatorParameter& p = c.AddParameter(name, type);
  if (const auto* d = LoadContext::Member(j, "default")) {
    LoadContext::Scope s(ctx, "default");
    switch (type) {
      case AnimatorParameterType::Float: p.defaultFloat = ctx.Float(*d); break;
      case AnimatorParameterType::Int: p.defaultInt = ReadInt(*d, ctx); break;
      case AnimatorParameterType::Bool: p.defaultBool = ctx.Bool(*d); break;
      case AnimatorParameterType::Trigger: ctx.Fail("a trigger has no default");
    }
  }
}

// Turns one JSON condition into a mode and threshold. The parameter's declared type decides which
// operators are allowed, so the parameters must already be in the controller. For example,
// "equals": false on a bool parameter becomes IfNot, while "equals": 3 on an int becomes Equals
// with threshold 3.
AnimatorCondition ReadCondition(const nlohmann::json& j, const AnimatorController& c, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a condition {\"parameter\": ..., ...}");
  ctx.OnlyKeys(j, {"parameter", "equals", "notEquals", "greater", "less"});
  const auto* n = LoadContext::Member(j, "parameter");
  if (!n) ctx.Fail("a condition needs \"parameter\"");
  AnimatorCondition cond;
  {
    LoadContext::Scope s(ctx, "parameter");
    cond.parameter = ctx.String(*n);
  }
  int pi = c.ParameterIndex(cond.parameter);
  if (pi < 0) ctx.Fail("no parameter \"" + cond.parameter + "\" is declared");
  AnimatorParameterType type = c.parameters[static_cast<size_t>(pi)].type;
  int ops = 0;
  // Each comparison adds 0 or 1, so a condition with both "greater" and "less" counts 2 and is
  // refused below.
  for (const char* k : {"equals", "notEquals", "greater", "less"}) ops += LoadContext::Member(j, k) != nullptr;
  if (ops > 1) ctx.Fail("a condition takes one of \"equals\", \"notEquals\", \"greater\", \"less\"");
  // Ends in Fail, so the callers below don't return after it.
  auto wrong = [&](const char* op) {
    ctx.Fail(std::string("\"") + op + "\" does not apply to " + TypeWord(type) + " parameter \"" +
             cond.parameter + "\"");
  };
  // With no operator the condition asks whether the parameter is set, which makes sense only for
  // bools and triggers. Numbers need something to compare with.
  if (ops == 0) {
    if (type != AnimatorParameterType::Trigger && type != AnimatorParameterType::Bool)
      ctx.Fail(std::string(TypeWord(type)) + " parameter \"" + cond.parameter +
               "\" needs \"equals\", \"greater\" or \"less\"");
    cond.mode = AnimatorConditionMode::If;
  } else if (const auto* v = LoadContext::Member(j, "equals")) {
    LoadContext::Scope s(ctx, "equals");
    // A bool folds its value into the mode and leaves the threshold alone. Floats and triggers
    // fall through to the error.
    if (type == AnimatorParameterType::Bool) {
      cond.mode = ctx.Bool(*v) ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
    } else if (type == AnimatorParameterType::Int) {
      cond.mode = AnimatorConditionMode::Equals;
      cond.threshold = static_cast<float>(ReadInt(*v, ctx));
    } else {
      wrong("equals");
    }
  } else if (const auto* ne = LoadContext::Member(j, "notEquals")) {
    LoadContext::Scope s(ctx, "notEquals");
    if (type != AnimatorParameterType::Int) wrong("notEquals");
    cond.mode = AnimatorConditionMode::NotEqual;
    cond.threshold = static_cast<float>(ReadInt(*ne, ctx));
  } else {
    // Exactly one operator is present and the first two are ruled out, so "not greater" means
    // "less" and the lookup by op further down finds its value.
    bool greater = LoadContext::Member(j, "greater") != nullptr;
    const char* op = greater ? "greater" : "less";
    LoadContext::Scope s(ctx, op);
    if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int) wrong(op);
    cond.mode = greater ? AnimatorConditionMode::Greater : AnimatorConditionMode::Less;
    // Read as a float for int parameters too, so a bound such as 2.5 can be given for an int.
    cond.threshold = ctx.Float(*LoadContext::Member(j, op));
  }
  return cond;
}

// Builds the transition in a local and appends it only after all checks pass. States and
// parameters must be loaded first, since both ends and each condition are looked up by name.
void ReadTransition(const nlohmann::json& j, AnimatorController& c, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a transition {\"from\": ..., \"to\": ...}");
  ctx.OnlyKeys(j, {"from", "anyState", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
  AnimatorTransition t;
  // Read before "from", because whether "from" is required or forbidden depends on it. An explicit
  // "anyState": false behaves like leaving the key out.
  if (const auto* a = LoadContext::Member(j, "anyState")) {
    LoadContext::Scope s(ctx, "anyState");
    t.anyState = ctx.Bool(*a);
  }
  if (const auto* f = LoadContext::Member(j, "from")) {
    LoadContext::Scope s(ctx, "from");
    if (t.anyState) ctx.Fail("an any-state transition has no \"from\"");
    t.from = ctx.String(*f);
    if (c.StateIndex(t.from) < 0) ctx.Fail("no state \"" + t.from + "\"");
  } else if (!t.anyState) {
    ctx.Fail("a transition needs \"from\" (or \"anyState\": true)");
  }
  {
    // The scope opens before the lookup so that the error for a missing key is also reported under
    // "to".
    LoadContext::Scope s(ctx, "to");
    const auto* to = LoadContext::Member(j, "to");
    if (!to) ctx.Fail("missing; a transition needs a target state");
    t.to = ctx.String(*to);
    if (c.StateIndex(t.to) < 0) ctx.Fail("no state \"" + t.to + "\"");
  }
  if (const auto* list = LoadContext::Member(j, "conditions")) {
    LoadContext::Scope s(ctx, "conditions");
    ctx.ForEach(*list, [&](const nlohmann::json& e) {
      t.conditions.push_back(ReadCondition(e, c, ctx));
    });
  }
  if (const auto* e = LoadContext::Member(j, "exitTime")) {
    LoadContext::Scope s(ctx, "exitTime");
    // The key's presence sets the flag, so "exitTime": 0 is a real exit time and satisfies the
    // final check. There is no upper limit here.
    t.hasExitTime = true;
    t.exitTime = ctx.Float(*e);
    if (t.exitTime < 0) ctx.Fail("an exit time must not be negative");
  }
  if (const auto* d = LoadContext::Member(j, "duration")) {
    LoadContext::Scope s(ctx, "duration");
    t.duration = ctx.Float(*d);
    if (t.duration < 0) ctx.Fail("a blend duration must not be negative");
  }
  if (const auto* self = LoadContext::Member(j, "canTransitionToSelf")) {
    LoadContext::Scope s(ctx, "canTransitionToSelf");
    t.canTransitionToSelf = ctx.Bool(*self);
  }
  // An empty "conditions" list counts as having none, so it needs an exit time as well.
  if (!t.hasExitTime && t.conditions.empty())
    ctx.Fail("a transition needs conditions or an \"exitTime\", or it would fire every frame");
  c.transitions.push_back(t);
}

}  // namespace

// Reads parameters, states, entry and transitions in that fixed order, whatever their order in the
// JSON, because transitions look up both states and parameters. Any failure is thrown, caught at
// the bottom and returned as null with the text in error.
std::unique_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& id,
                                                                 const std::string& file, std::string& error) {
  LoadContext ctx;
  ctx.file = file;
  try {
    if (!j.is_object()) ctx.Fail("expected a controller object with \"states\"");
    ctx.OnlyKeys(j, {"name", "parameters", "entry", "states", "transitions"});
    auto c = std::make_unique<AnimatorController>();
    c->id = id;
    // The default name is the part after the last slash: "anim/npc/Guard" gives "Guard", and an id
    // without a slash is used whole.
    c->name = id.substr(id.rfind('/') == std::string::npos ? 0 : id.rfind('/') + 1);
    if (const auto* n = LoadContext::Member(j, "name")) {
      LoadContext::Scope s(ctx, "name");
      c->name = ctx.String(*n);
    }
    if (const auto* list = LoadContext::Member(j, "parameters")) {
      LoadContext::Scope s(ctx, "parameters");
      ctx.ForEach(*list, [&](const nlohmann::json& e) {
        ReadParameter(e, *c, ctx);
      });
    }
    {
      LoadContext::Scope s(ctx, "states");
      const auto* list = LoadContext::Member(j, "states");
      if (!list) ctx.Fail("missing; a controller needs at least one state");
      // Checked to be an array before empty() is asked, so that a wrong type and an empty list get
      // separate messages.
      ctx.Array(*list);
      if (list->empty()) ctx.Fail("a controller needs at least one state");
      ctx.ForEach(*list, [&](const nlohmann::json& st) {
        if (!st.is_object()) ctx.Fail("expected a state {\"name\": ..., \"clip\": ...}");
        ctx.OnlyKeys(st, {"name", "clip", "speed"});
        const auto* n = LoadContext::Member(st, "name");
        if (!n) ctx.Fail("a state needs a name");
        std::string stateName;
        {
          LoadContext::Scope sn(ctx, "name");
          stateName = ctx.String(*n);
          if (stateName.empty()) ctx.Fail("a state needs a name");
          if (c->StateIndex(stateName) >= 0) ctx.Fail("state \"" + stateName + "\" is declared twice");
        }
        const AnimationClip* clip = nullptr;
        // A null clip is treated like a missing one: the state is kept with no clip.
        if (const auto* cl = LoadContext::Member(st, "clip"); cl && !cl->is_null()) {
          LoadContext::Scope sc(ctx, "clip");
          // The callback runs only for inline clips. An unnamed one takes the state's name, and
          // its id joins both, such as "anim/npc/Guard#Idle". Clips given by id are not touched.
          clip = anim::ReadClipRef(*cl, ctx, [&](std::unique_ptr<AnimationClip> owned) {
            if (owned->name.empty()) owned->name = stateName;
            owned->id = id + "#" + stateName;
            return c->Own(std::move(owned));
          });
        }
        float speed = 1;
        if (const auto* sp = LoadContext::Member(st, "speed")) {
          LoadContext::Scope ss(ctx, "speed");
          speed = ctx.Float(*sp);
        }
        c->AddState(stateName, clip, speed);
      });
    }
    // Without this key entryState keeps its initial value; no state is chosen here.
    if (const auto* e = LoadContext::Member(j, "entry")) {
      LoadContext::Scope s(ctx, "entry");
      c->entryState = ctx.String(*e);
      if (c->StateIndex(c->entryState) < 0) ctx.Fail("no state \"" + c->entryState + "\"");
    }
    if (const auto* list = LoadContext::Member(j, "transitions")) {
      LoadContext::Scope s(ctx, "transitions");
      ctx.ForEach(*list, [&](const nlohmann::json& e) {
        ReadTransition(e, *c, ctx);
      });
    }
    return c;
  } catch (const std::exception& e) {
    // By now unwinding has destroyed the partly built controller along with the inline clips it
    // owned.
    error = DescribeError(e, file);
    return nullptr;
  }
}

}  // namespace engine
