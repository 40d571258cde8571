/*
 * Binds method names written in content to registered C++ methods and runs them. Registrars fill
 * one table through Add; ReadUIEventCalls looks each authored call up there, checks its keys and
 * argument, and leaves the target and any object argument to callbacks that fill them in once the
 * references resolve. Invoke runs a call after checking what may have changed since it was read.
 * An action must be registered before content naming it is read, as an unknown name fails the
 * read.
 */
#include "engine/ui/UIAction.h"

#include <deque>
#include <unordered_map>

#include "engine/content/ContentReader.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIEvent.h"

namespace engine {
namespace {

struct ActionTable {
  std::deque<UIAction> actions;  // stable addresses: bound calls keep pointers to them
  std::unordered_map<std::string, const UIAction*> byName;
};
// Function-local so registrars in any translation unit may run first.
ActionTable& Table() {
  static ActionTable table;
  return table;
}

const char* KindName(UIValueKind kind) {
  switch (kind) {
    case UIValueKind::None: return "nothing";
    case UIValueKind::Bool: return "true or false";
    case UIValueKind::Int: return "an integer";
    case UIValueKind::Float: return "a number";
    case UIValueKind::String: return "a string";
    case UIValueKind::Object: return "a reference {\"ref\": \"path\"}";
  }
  return "?";
}

// None accepts whatever the event carries, so a method without parameters can be bound to a
// slider's event. The other kinds need their exact alternative: an int does not pass for a float.
bool Holds(UIValueKind kind, const UIValue& v) {
  switch (kind) {
    case UIValueKind::None: return true;
    case UIValueKind::Bool: return std::holds_alternative<bool>(v);
    case UIValueKind::Int: return std::holds_alternative<int>(v);
    case UIValueKind::Float: return std::holds_alternative<float>(v);
    case UIValueKind::String: return std::holds_alternative<std::string>(v);
    case UIValueKind::Object: return std::holds_alternative<Ref<Object>>(v);
  }
  return false;
}

// The key count makes {"ref": "A", "x": 1} fail. contains has to come before the lookup, because
// operator[] on a const Json requires the key to exist.
bool IsRef(const Json& j) { return j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string(); }

// Scalars and strings are decoded into the call at once; an object argument is filled in later.
// `calls` and `index` are passed beside `call` for that later step, since the vector may grow and
// move its elements in the meantime.
void ReadArgument(UIPersistentCall& call, std::vector<UIPersistentCall>* calls, size_t index, const Json& j,
                  ReadContext& ctx) {
  const UIAction* action = call.action;
  switch (action->parameter) {
    case UIValueKind::None: break;
    case UIValueKind::Bool: {
      bool v = false;
      FieldCodec<bool>::Read(v, j, ctx);
      call.argument = v;
      break;
    }
    case UIValueKind::Int: {
      int v = 0;
      FieldCodec<int>::Read(v, j, ctx);
      call.argument = v;
      break;
    }
    case UIValueKind::Float: {
      float v = 0;
      FieldCodec<float>::Read(v, j, ctx);
      call.argument = v;
      break;
    }
    case UIValueKind::String: {
      std::string v;
      FieldCodec<std::string>::Read(v, j, ctx);
      call.argument = std::move(v);
      break;
    }
    case UIValueKind::Object: {
      if (!IsRef(j)) ctx.Fail("a reference {\"ref\": \"path\"} for the argument of \"" + action->name + "\"");
      // The empty reference gives the variant its Object kind already. Until the callback fills
      // it, Invoke takes the argument as gone and skips the call.
      call.argument = Ref<Object>();
      call.hasObjectArgument = true;
      // The callback holds the addresses of the vector and the context, so both must still exist
      // when the reference resolves, and the calls must keep their positions until then.
      ctx.DeferObjectRef(j["ref"].get<std::string>(), [calls, index, action, &ctx](GameObject* go) {
        Object* arg = action->findArgument(go);
        if (!arg)
          ctx.Fail("an object with a " + UIActions::TypeName(action->argumentType) + " component (\"" + go->name() +
                   "\" has none)");
        (*calls)[index].argument = Ref<Object>(arg);
      });
      break;
    }
  }
}

}  // namespace

namespace ui_detail {
ListenerHandle NextListenerHandle() {
  static ListenerHandle next = 0;
  // Counting before returning makes the first handle 1, which keeps 0 free. One counter serves all
  // events, so a handle from one event does not match a listener of another.
  return ++next;
}
}  // namespace ui_detail

void UIActions::Add(UIAction action) {
  ActionTable& t = Table();
  if (t.byName.count(action.name)) {
    Log::ErrorF("UI action \"{}\" is registered twice; the first registration stays", action.name);
    return;
  }
  t.actions.push_back(std::move(action));
  // The name is read back from the stored action because `action` has been moved from.
  t.byName[t.actions.back().name] = &t.actions.back();
}

const UIAction* UIActions::Find(const std::string& name) {
  auto& byName = Table().byName;
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

std::vector<std::string> UIActions::Names() {
  std::vector<std::string> out;
  for (const UIAction& a : Table().actions) out.push_back(a.name);
  return out;
}

// Falls back to the language's own type name for a type with no registered content name, so a
// message has something to print.
std::string UIActions::TypeName(std::type_index type) {
  if (type == std::type_index(typeid(GameObject))) return "GameObject";
  std::string name = Registry::NameOf(type);
  return name.empty() ? std::string(type.name()) : name;
}

void UIActions::Invoke(const UIPersistentCall& call, const UIValue& eventValue) {
  const UIAction* action = call.action;
  if (!action) return;
  Object* target = call.target.Get();
  if (!target) {
    Log::WarningF("UI action \"{}\" skipped: its target is gone", action->name);
    return;
  }
  const UIValue& argument = call.usesEventValue ? eventValue : call.argument;
  // The bound method reads its argument with std::get, which throws on another alternative, so a
  // mismatch has to be caught here.
  if (!Holds(action->parameter, argument)) {
    Log::ErrorF("UI action \"{}\" skipped: it takes {}", action->name, KindName(action->parameter));
    return;
  }
  // The kind can be right while the object has since been destroyed; without this the method would
  // be handed a null pointer.
  if (call.hasObjectArgument && !std::get<Ref<Object>>(argument)) {
    Log::WarningF("UI action \"{}\" skipped: its argument is gone", action->name);
    return;
  }
  action->invoke(target, argument);
}

void ReadUIEventCalls(std::vector<UIPersistentCall>& out, UIValueKind eventKind, const Json& j, ReadContext& ctx) {
  if (!j.is_array())
    ctx.Fail("an array of bound calls [{\"target\": {\"ref\": \"Path\"}, \"method\": \"Type.Method\"}]");
  for (size_t i = 0; i < j.size(); ++i) {
    ContentKey atCall(ctx, i);
    const Json& c = j[i];
    if (!c.is_object()) ctx.Fail("a bound call {\"target\": {\"ref\": \"Path\"}, \"method\": \"Type.Method\"}");
    // Unknown keys are refused so that a misspelt "argument" is reported instead of the call
    // quietly taking the event's value.
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "argument") {
        ContentKey atKey(ctx, it.key());
        ctx.Fail("only \"target\", \"method\" and \"argument\" in a bound call");
      }
    if (!c.contains("method")) ctx.Fail("a \"method\" naming a registered UI action");
    const UIAction* action = nullptr;
    {
      ContentKey atMethod(ctx, std::string("method"));
      const Json& m = c["method"];
      if (!m.is_string()) ctx.Fail("a string naming a registered UI action");
      action = UIActions::Find(m.get<std::string>());
      // The code below uses `action` without another check and so relies on Fail not returning.
      if (!action) ctx.Fail("a registered UI action (\"" + m.get<std::string>() + "\" is not one)");
    }
    if (!c.contains("target")) ctx.Fail("a \"target\": {\"ref\": \"Path\"} for \"" + action->name + "\" to run on");

    // Taken before the push, so it is the new call's position: with two calls already read it is
    // 2. Later pushes may move the elements, but the index stays right.
    const size_t index = out.size();
    out.push_back(UIPersistentCall{action, {}, {}, false, false});
    std::vector<UIPersistentCall>* calls = &out;
    {
      ContentKey atTarget(ctx, std::string("target"));
      const Json& t = c["target"];
      if (!IsRef(t)) ctx.Fail("a reference {\"ref\": \"path\"}");
      ctx.DeferObjectRef(t["ref"].get<std::string>(), [calls, index, action, &ctx](GameObject* go) {
        Object* target = action->findTarget(go);
        if (!target)
          ctx.Fail("an object with a " + UIActions::TypeName(action->targetType) + " component for \"" + action->name +
                   "\" (\"" + go->name() + "\" has none)");
        (*calls)[index].target = Ref<Object>(target);
      });
    }

    const bool authored = c.contains("argument");
    if (action->parameter == UIValueKind::None) {
      if (authored) {
        ContentKey atArgument(ctx, std::string("argument"));
        ctx.Fail("no argument (\"" + action->name + "\" takes none)");
      }
    } else if (!authored) {
      // The event's value stands in only for the same kind. Toggle.SetIsOn bound to a bool event
      // needs no argument; bound to an event without a value, or to a float one, it does. Objects
      // have to be authored.
      if (action->parameter != eventKind || eventKind == UIValueKind::Object)
        ctx.Fail("an \"argument\" (" + std::string(KindName(action->parameter)) + ") for \"" + action->name + "\"");
      out[index].usesEventValue = true;
    } else {
      ContentKey atArgument(ctx, std::string("argument"));
      ReadArgument(out[index], calls, index, c["argument"], ctx);
    }
  }
}

namespace {
Registrar reg([] { RegisterUIAction("GameObject.SetActive", &GameObject::SetActive); });
}  // namespace

}  // namespace engine
