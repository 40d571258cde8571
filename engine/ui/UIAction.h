#pragma once
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

// The kinds of value a UI event carries or a bound method takes.
enum class UIValueKind { None, Bool, Int, Float, String, Object };

// One argument of a bound call: nothing, a scalar, a string or an object of the scene.
using UIValue = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

// A method that content may bind to a control's event by name, the way a scene editor binds a button to a
// handler. Registered next to the component that owns the method:
//
//   engine::RegisterUIAction("UIMain.OpenShop", &UIMain::OpenShop);        // void()
//   engine::RegisterUIAction("UIMain.OpenSetting", &UIMain::OpenSetting);  // void(bool)
//
// and bound in a scene or template:
//
//   "onClick": [{"target": {"ref": "Canvas/HUD"}, "method": "UIMain.OpenSetting", "argument": true}]
//
// A method taking one bool, int, float or string gets the authored "argument"; left out, it gets the event's
// own value when the kinds match (a toggle's state, a slider's value, an input field's text). A method taking
// a component or object pointer gets {"ref": "Path"} resolved like any reference.
struct UIAction {
  std::string name;
  UIValueKind parameter = UIValueKind::None;
  std::type_index targetType = typeid(void);
  std::type_index argumentType = typeid(void);  // Object parameters
  // The object the method runs on, found on the referenced game object (nullptr when it has none).
  Object* (*findTarget)(GameObject*) = nullptr;
  Object* (*findArgument)(GameObject*) = nullptr;
  std::function<void(Object* target, const UIValue& argument)> invoke;
};

// A bound call read from content: the method, its target and the authored argument (or the event's own).
struct UIPersistentCall {
  const UIAction* action = nullptr;
  Ref<Object> target;
  UIValue argument;
  bool usesEventValue = false;
  bool hasObjectArgument = false;  // the argument is a reference, which may have gone since
};

class UIActions {
 public:
  // A second action of the same name is refused and logged; the first stays.
  static void Add(UIAction action);
  static const UIAction* Find(const std::string& name);
  static std::vector<std::string> Names();
  // Runs one bound call with the event's value. A call whose target (or object argument) is gone is
  // skipped with a warning: the scene changed under a binding, and the rest of the event still runs.
  static void Invoke(const UIPersistentCall& call, const UIValue& eventValue);
  // The type name used in messages: the registered content name, or "GameObject".
  static std::string TypeName(std::type_index type);
};

namespace ui_detail {

template <class P>
using Bare = std::remove_cv_t<std::remove_reference_t<P>>;

template <class P>
constexpr UIValueKind KindOf() {
  using B = Bare<P>;
  if constexpr (std::is_same_v<B, bool>)
    return UIValueKind::Bool;
  else if constexpr (std::is_same_v<B, int>)
    return UIValueKind::Int;
  else if constexpr (std::is_same_v<B, float>)
    return UIValueKind::Float;
  else if constexpr (std::is_same_v<B, std::string>)
    return UIValueKind::String;
  else if constexpr (std::is_pointer_v<B> && std::is_base_of_v<Object, std::remove_pointer_t<B>>)
    return UIValueKind::Object;
  else
    return UIValueKind::None;
}

template <class T>
Object* FindOn(GameObject* go) {
  if constexpr (std::is_same_v<T, GameObject>)
    return go;
  else
    return go->GetComponent<T>();
}

template <class P>
Bare<P> ArgumentAs(const UIValue& v) {
  using B = Bare<P>;
  if constexpr (std::is_pointer_v<B>) {
    const auto& ref = std::get<Ref<Object>>(v);
    return static_cast<B>(ref.Get());
  } else {
    return std::get<B>(v);
  }
}

template <class T, class M, class... P>
void AddAction(const char* name, M method) {
  static_assert(std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject>,
                "UI actions run on components or game objects");
  static_assert(sizeof...(P) <= 1, "a UI action takes at most one argument");
  UIAction a;
  a.name = name;
  a.targetType = typeid(T);
  a.findTarget = &FindOn<T>;
  if constexpr (sizeof...(P) == 0) {
    a.invoke = [method](Object* target, const UIValue&) { (static_cast<T*>(target)->*method)(); };
  } else {
    using First = std::tuple_element_t<0, std::tuple<P...>>;
    constexpr UIValueKind kind = KindOf<First>();
    static_assert(kind != UIValueKind::None,
                  "UI action arguments are bool, int, float, std::string or object pointers");
    a.parameter = kind;
    if constexpr (kind == UIValueKind::Object) {
      using Arg = std::remove_pointer_t<Bare<First>>;
      a.argumentType = typeid(std::remove_cv_t<Arg>);
      a.findArgument = &FindOn<std::remove_cv_t<Arg>>;
    }
    a.invoke = [method](Object* target, const UIValue& arg) {
      (static_cast<T*>(target)->*method)(ArgumentAs<First>(arg));
    };
  }
  UIActions::Add(std::move(a));
}

}  // namespace ui_detail

template <class T, class... P>
void RegisterUIAction(const char* name, void (T::*method)(P...)) {
  ui_detail::AddAction<T, decltype(method), P...>(name, method);
}
template <class T, class... P>
void RegisterUIAction(const char* name, void (T::*method)(P...) const) {
  ui_detail::AddAction<T, decltype(method), P...>(name, method);
}

}  // namespace engine
