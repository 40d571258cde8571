/*
 * Checks that controls authored in JSON arrive with their fields set and that their events call
 * the methods content binds to them. UiProbe is a component that records each call it receives;
 * its methods are registered under the names the scenes use, so a test can load a scene, invoke an
 * event and compare the recorded list. One large scene, kControls, feeds the loading test and the
 * test with a destroyed target. The other tests cover bindings inside templates, the position and
 * wording of errors for bad content, the content check that needs no scene load, and a slider
 * range given the wrong way round.
 */
#include <fmt/format.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Registry.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace ui_test;

namespace {

// A screen component whose methods content binds to controls.
class UiProbe : public Behaviour {
 public:
  // Calls in the order they arrived, as text. Tests clear it between steps so that each comparison
  // sees just one event's calls.
  std::vector<std::string> calls;
  void Ping() { calls.push_back("ping"); }
  // Reached in two ways: from the Shop button with the authored argument 3, and from the page view
  // with the page number its event carries.
  void Count(int n) { calls.push_back(fmt::format("count {}", n)); }
  void Flag(bool on) { calls.push_back(fmt::format("flag {}", on)); }
  void Ratio(float v) { calls.push_back(fmt::format("ratio {}", v)); }
  void Named(const std::string& s) { calls.push_back("named " + s); }
  // Takes an object reference from content. The slider's event carries a number, so this binding
  // must use its authored argument instead.
  void Take(Slider* s) { calls.push_back("take " + s->name()); }
};

// These strings are the ones written as "type" and "method" in the scenes below and quoted in the
// expected messages, so a renamed entry has to be changed in all those places.
Registrar reg([] {
  RegisterComponent<UiProbe>("UiProbe");
  RegisterUIAction("UiProbe.Ping", &UiProbe::Ping);
  RegisterUIAction("UiProbe.Count", &UiProbe::Count);
  RegisterUIAction("UiProbe.Flag", &UiProbe::Flag);
  RegisterUIAction("UiProbe.Ratio", &UiProbe::Ratio);
  RegisterUIAction("UiProbe.Named", &UiProbe::Named);
  RegisterUIAction("UiProbe.Take", &UiProbe::Take);
});

// Two root objects, Probe and Canvas, without enclosing brackets. The Shop button refers to
// Canvas/Panel, which is declared last, so references must also resolve to objects further down
// the scene.
const char* kControls = R"(
{"name": "Probe", "components": [{"type": "UiProbe"}]},
{"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 2}, {"type": "RectTransform"}], "children": [
  {"name": "Shop", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [300, 100]},
    {"type": "Button", "interactable": false, "onClick": [
      {"target": {"ref": "Probe"}, "method": "UiProbe.Ping"},
      {"target": {"ref": "Probe"}, "method": "UiProbe.Count", "argument": 3},
      {"target": {"ref": "Canvas/Panel"}, "method": "GameObject.SetActive", "argument": false}]}]},
  {"name": "Sound", "components": [{"type": "RectTransform"},
    {"type": "Toggle", "isOn": false, "graphic": {"ref": "Canvas/Sound/Check"},
     "onValueChanged": [{"target": {"ref": "Probe"}, "method": "UiProbe.Flag"}]}],
   "children": [{"name": "Check", "components": [{"type": "Image", "raycastTarget": true}]}]},
  {"name": "Health", "components": [{"type": "RectTransform"},
    {"type": "Slider", "minValue": 0, "maxValue": 60, "wholeNumbers": true, "value": 45.4, "direction": "RightToLeft",
     "fillRect": {"ref": "Canvas/Health/Fill"}, "handleRect": null, "onValueChanged": [
       {"target": {"ref": "Probe"}, "method": "UiProbe.Ratio"},
       {"target": {"ref": "Probe"}, "method": "UiProbe.Take", "argument": {"ref": "Canvas/Health"}}]}],
   "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]},
  {"name": "Speed", "components": [{"type": "RectTransform"},
    {"type": "InputField", "text": "12", "contentType": "DecimalNumber", "characterLimit": 6,
     "textComponent": {"ref": "Canvas/Speed/Label"}, "placeholder": null,
     "onEndEdit": [{"target": {"ref": "Probe"}, "method": "UiProbe.Named"}]}],
   "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
  {"name": "Grid", "components": [{"type": "RectTransform"},
    {"type": "GridLayoutGroup", "padding": {"left": 4, "right": 4, "top": 2, "bottom": 2}, "cellSize": [210, 210],
     "spacing": [14, -14], "startCorner": "UpperRight", "startAxis": "Vertical", "childAlignment": "MiddleCenter",
     "constraint": "FixedColumnCount", "constraintCount": 3}]},
  {"name": "Pages", "components": [{"type": "RectTransform"},
    {"type": "PageView", "startingPage": 1, "spacing": 8, "swipeThreshold": 60, "snapDuration": 0.5,
     "interactable": true, "onPageChanged": [{"target": {"ref": "Probe"}, "method": "UiProbe.Count"}]}],
   "children": [{"name": "P0", "components": [{"type": "RectTransform"}]},
                {"name": "P1", "components": [{"type": "RectTransform"}]}]},
  {"name": "Panel", "components": [{"type": "RectTransform"}]}
]})";

// Finds a component by the path of its object below Canvas, returning null when the path or the
// component is not there. A scene or test must have made the Canvas before this is called.
template <class T>
T* On(const std::string& path) {
  Transform* t = GameObject::Find("Canvas")->transform()->Find(path);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

TEST_F(UiBindingTest, ControlsReadTheirAuthoredFieldsAndBoundCalls) {
  WriteScene("Controls", kControls);
  SceneManager::LoadScene("Controls");
  auto* probe = GameObject::Find("Probe")->GetComponent<UiProbe>();
  auto& calls = probe->calls;

  auto* shop = On<Button>("Shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->interactable);
  // Ping, Count with 3, and SetActive on the panel.
  ASSERT_EQ(shop->onClick.persistentCalls().size(), 3u);
  shop->onClick.AddListener([&] { calls.push_back("code"); });
  // Invoking the event directly runs the calls even though the button is not interactable. The
  // calls bound in the scene come first, then the listener added in code.
  shop->onClick.Invoke();
  // The list was not cleared after loading, so this also shows that loading the scene recorded no
  // calls.
  EXPECT_EQ(calls, (std::vector<std::string>{"ping", "count 3", "code"}));
  // The third binding leaves no entry in the list, so its effect is read from the panel itself.
  EXPECT_FALSE(GameObject::Find("Canvas")->transform()->Find("Panel")->gameObject()->activeSelf());
  calls.clear();
  shop->onClick.RemoveAllListeners();  // the scene's own bindings stay
  shop->onClick.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"ping", "count 3"}));

  auto* sound = On<Toggle>("Sound");
  EXPECT_FALSE(sound->isOn());
  // An authored isOn of false must also have hidden the check mark, without any change from code.
  EXPECT_FALSE(sound->graphic->enabled());
  EXPECT_TRUE(sound->graphic->raycastTarget);
  calls.clear();
  sound->SetIsOn(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"flag true"}));

  auto* health = On<Slider>("Health");
  EXPECT_FLOAT_EQ(health->maxValue(), 60);
  EXPECT_TRUE(health->wholeNumbers());
  // The authored 45.4 is rounded because wholeNumbers is on.
  EXPECT_FLOAT_EQ(health->value(), 45);
  EXPECT_EQ(health->direction, SliderDirection::RightToLeft);
  // 45 of 60 is 0.75, and a right-to-left slider fills from the right edge, so the fill starts at
  // 1 - 0.75 = 0.25.
  EXPECT_FLOAT_EQ(health->fillRect->anchorMin.x, 0.25f);
  EXPECT_FALSE(health->handleRect);
  calls.clear();
  health->SetValue(30);
  // Both bindings run for one change, in authored order: Ratio receives the new value, Take its
  // own argument.
  EXPECT_EQ(calls, (std::vector<std::string>{"ratio 30", "take Health"}));

  auto* speed = On<InputField>("Speed");
  EXPECT_EQ(speed->text(), "12");
  // The authored text must have been passed on to the label, whose own component gives none.
  EXPECT_EQ(speed->textComponent->text, "12");
  EXPECT_EQ(speed->contentType, InputFieldContentType::DecimalNumber);
  EXPECT_EQ(speed->characterLimit, 6);
  calls.clear();
  speed->onEndEdit.Invoke("7.5");
  // The edited text reaches Named as the event's value, with no argument in the binding.
  EXPECT_EQ(calls, (std::vector<std::string>{"named 7.5"}));

  auto* grid = On<GridLayoutGroup>("Grid");
  EXPECT_EQ(grid->padding.left, 4);
  EXPECT_EQ(grid->padding.bottom, 2);
  EXPECT_EQ(grid->cellSize, Vector2(210, 210));
  EXPECT_EQ(grid->spacing, Vector2(14, -14));
  EXPECT_EQ(grid->startCorner, GridCorner::UpperRight);
  EXPECT_EQ(grid->startAxis, GridAxis::Vertical);
  EXPECT_EQ(grid->childAlignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(grid->constraint, GridConstraint::FixedColumnCount);
  EXPECT_EQ(grid->constraintCount, 3);

  auto* pages = On<PageView>("Pages");
  EXPECT_EQ(pages->currentPage(), 1);
  EXPECT_FLOAT_EQ(pages->spacing, 8);
  EXPECT_FLOAT_EQ(pages->swipeThreshold, 60);
  EXPECT_FLOAT_EQ(pages->snapDuration, 0.5f);
  calls.clear();
  pages->SetPage(0, false);
  // The page number fills Count's parameter, which is why this binding needs no argument while the
  // one on the Shop button does.
  EXPECT_EQ(calls, (std::vector<std::string>{"count 0"}));
}

TEST_F(UiBindingTest, BoundCallToAGoneTargetIsSkipped) {
  WriteScene("Gone", kControls);
  SceneManager::LoadScene("Gone");
  auto* shop = On<Button>("Shop");
  Object::Destroy(GameObject::Find("Probe"));
  // Runs a frame so that the destroyed object is gone by the time the button's event fires.
  Frames(1);
  LogCapture log;
  shop->onClick.Invoke();  // the SetActive binding still runs
  EXPECT_TRUE(log.Contains("UI action \"UiProbe.Ping\" skipped: its target is gone"));
  // Ping and Count both pointed at the destroyed Probe. The third call has another target, so a
  // skipped call must not end the loop over the rest.
  EXPECT_FALSE(GameObject::Find("Canvas")->transform()->Find("Panel")->gameObject()->activeSelf());
}

TEST_F(UiBindingTest, TemplateBindingsReachTheirOwnInstance) {
  // The "." reference stands for the template's root, so each instance has to resolve it to its
  // own copy.
  WriteResource("Prefabs/GunButton", R"({"type": "Template", "root": {"name": "GunButton", "components": [
      {"type": "UiProbe"}, {"type": "RectTransform"},
      {"type": "Button", "onClick": [{"target": {"ref": "."}, "method": "UiProbe.Ping"}]}]}})");
  auto prefab = Resources::Load<Template>("Prefabs/GunButton");
  ASSERT_TRUE(prefab);
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* first = Instantiate(*prefab, canvas->transform());
  GameObject* second = Instantiate(*prefab, canvas->transform());
  second->GetComponent<Button>()->onClick.Invoke();
  // If the binding had kept pointing at one shared object, the click on the second button would
  // show up here or be lost from the second list.
  EXPECT_TRUE(first->GetComponent<UiProbe>()->calls.empty());
  EXPECT_EQ(second->GetComponent<UiProbe>()->calls, (std::vector<std::string>{"ping"}));
}

// Loads one broken component at a time and checks the error's position, wording and file. Each
// case names the exact JSON element at fault, which may be a single key or the whole call when
// something is missing from it.
TEST_F(UiBindingTest, BadControlContentIsReportedWhereItStands) {
  struct Case {
    const char* what;
    const char* component;
    const char* pointer;  // below /objects/1/components/0
    // Matched as a part of the message, so wording around it may change but this piece may not.
    const char* expected;
  };
  // A button's event carries no value, so Count needs an argument there. A toggle's event carries
  // a bool, which does not suit Ratio's number, so that binding must supply an argument as well
  // and the error points at the call itself.
  const Case cases[] = {
      {"unknown method", R"({"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "UiProbe.Nope"}]})",
       "/onClick/0/method", "a registered UI action (\"UiProbe.Nope\" is not one)"},
      {"missing argument",
       R"({"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "UiProbe.Count"}]})", "/onClick/0",
       "an \"argument\" (an integer) for \"UiProbe.Count\""},
      {"argument for a method without one",
       R"({"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "UiProbe.Ping", "argument": 1}]})",
       "/onClick/0/argument", "no argument"},
      {"argument of the wrong kind",
       R"({"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "UiProbe.Count", "argument": "x"}]})",
       "/onClick/0/argument", "an integer"},
      {"event value of another kind",
       R"({"type": "Toggle", "onValueChanged": [{"target": {"ref": "Probe"}, "method": "UiProbe.Ratio"}]})",
       "/onValueChanged/0", "an \"argument\" (a number)"},
      {"target without the component",
       R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas"}, "method": "UiProbe.Ping"}]})",
       "/onClick/0/target", "an object with a UiProbe component for \"UiProbe.Ping\" (\"Canvas\" has none)"},
      {"target nowhere", R"({"type": "Button", "onClick": [{"target": {"ref": "Nobody"}, "method": "UiProbe.Ping"}]})",
       "/onClick/0/target", "leads nowhere"},
      {"unknown key in a call",
       R"({"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "UiProbe.Ping", "args": 1}]})",
       "/onClick/0/args", "only \"target\", \"method\" and \"argument\""},
      {"calls not in a list",
       R"({"type": "Button", "onClick": {"target": {"ref": "Probe"}, "method": "UiProbe.Ping"}})", "/onClick",
       "an array of bound calls"},
      {"no columns", R"({"type": "GridLayoutGroup", "constraintCount": 0})", "/constraintCount", "1 or more"},
      {"negative cell", R"({"type": "GridLayoutGroup", "cellSize": [-1, 10]})", "/cellSize", "0 or more"},
      {"unknown direction", R"({"type": "Slider", "direction": "Sideways"})", "/direction", "one of SliderDirection"},
      {"negative limit", R"({"type": "InputField", "characterLimit": -1})", "/characterLimit", "0 or more"},
      {"negative threshold", R"({"type": "PageView", "swipeThreshold": -5})", "/swipeThreshold", "0 or more"},
      {"bad raycast flag", R"({"type": "Image", "raycastTarget": "yes"})", "/raycastTarget", "true or false"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Bad" + std::to_string(n++);
    // Probe comes first to give the bindings a valid target, which puts the component under test
    // at /objects/1/components/0. The closing "]}" ends the component list and the Canvas object.
    WriteScene(name, std::string(R"({"name": "Probe", "components": [{"type": "UiProbe"}]},
                                    {"name": "Canvas", "components": [)") +
                         c.component + "]}");
    try {
      SceneManager::LoadScene(name);
      // Lets the loop go on to the next case after recording that bad content was accepted.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.pointer(), std::string("/objects/1/components/0") + c.pointer) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(e.file().find(name + ".json"), std::string::npos) << c.what;
    }
  }
}

TEST_F(UiBindingTest, ContentCheckFindsBadBindingsWithoutBuilding) {
  WriteScene("Hud", R"({"name": "Probe", "components": [{"type": "UiProbe"}]},
      {"name": "Canvas", "components": [{"type": "Button", "onClick": [
        {"target": {"ref": "Probe"}, "method": "UiProbe.Ping"},
        {"target": {"ref": "Probe"}, "method": "UiProbe.Fire"}]}]})");
  // Counts messages about the faulty second binding and about the sound first one. Exactly one and
  // none are expected, so a duplicate report fails as well as a missing one.
  int bad = 0, good = 0;
  // No scene is loaded in this test; the messages come from checking the files alone.
  for (const std::string& e : CheckContentFiles()) {
    bad += e.find("scenes/Hud.json: /objects/1/components/0/onClick/1/method") != std::string::npos;
    good += e.find("onClick/0") != std::string::npos;
  }
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(good, 0);
}

TEST_F(UiBindingTest, ReversedSliderRangeIsReportedAndSwapped) {
  WriteScene("Bar", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": 5, "maxValue": 1,
                                                                  "value": 9}]}]})");
  // Capturing starts before the load, since the message is written while the scene is being built.
  LogCapture log;
  SceneManager::LoadScene("Bar");
  auto* bar = On<Slider>("Bar");
  EXPECT_TRUE(log.Contains("Slider \"Canvas/Bar\": minValue 5 is above maxValue 1; using 1 to 5"));
  EXPECT_FLOAT_EQ(bar->minValue(), 1);
  EXPECT_FLOAT_EQ(bar->maxValue(), 5);
  // The value is limited after the ends are swapped, so the authored 9 comes down to 5 in a range
  // of 1 to 5.
  EXPECT_FLOAT_EQ(bar->value(), 5);
}

}  // namespace
