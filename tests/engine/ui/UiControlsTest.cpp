/*
 * Drives toggles, sliders, input fields and page views with scripted touches and typing, then
 * checks their state and the events they send. Each script lists actions by frame number, and
 * Frames advances the engine, so what a check sees depends on how many frames have run since the
 * script began. Fixtures place the controls at fixed screen positions that the touch coordinates
 * rely on, and record events in lists. Those lists matter as much as the final values, because
 * they show when a change must be reported and when it must stay silent.
 */
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace ui_test;

namespace {

// Adds a RectTransform that covers the whole parent: the anchors sit at its corners and nothing is
// added to the size.
RectTransform* Stretch(GameObject* go) {
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  return rt;
}

TEST_F(UiSystemTest, ToggleFlipsOnClickAndTellsOnlyRealChanges) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto* toggle = MakeRect("Sound", canvas, 100, 100, 100, 100)->AddComponent<Toggle>();
  auto* check = GameObject::Create("Check", toggle->transform())->AddComponent<Image>();
  toggle->graphic = check;
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

  EXPECT_TRUE(toggle->isOn());
  InputScript script;
  script.Tap(0, {150, 150}).Tap(3, {150, 150});
  // Covers the first tap but stops before the second one at frame 3.
  Frames(2);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
  Frames(3);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->enabled());

  toggle->SetIsOn(true);  // no change
  // Silent for listeners, yet the check mark must still follow the new state.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->enabled());
  toggle->SetIsOn(true);
  // Two taps and the last SetIsOn. The repeated true and the change without notification leave no
  // entry.
  EXPECT_EQ(heard, (std::vector<bool>{false, true, true}));
}

class SliderTest : public UiSystemTest {
 protected:
  void SetUp() override {
    UiSystemTest::SetUp();
    GameObject* canvas = MakeCanvas("Canvas");
    // The track runs from x = 100 to 500, so the touches in the tests below translate at 4 pixels
    // to one percent.
    slider = MakeRect("Slider", canvas, 100, 500, 400, 40)->AddComponent<Slider>();
    GameObject* area = GameObject::Create("FillArea", slider->transform());
    Stretch(area);
    fill = Stretch(GameObject::Create("Fill", area->transform()));
    slider->fillRect = fill;
    slider->onValueChanged.AddListener([this](float v) { heard.push_back(v); });
  }
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  std::vector<float> heard;
};

TEST_F(SliderTest, ValueStaysInItsRangeAndRounding) {
  struct Case {
    float min, max;
    bool whole;
    float set, value, normalized;
  };
  // With a range of -10 to 10, the value 5 is 15 / 20 = 0.75 along. In the whole-number cases 17.6
  // becomes 18 before the fraction is taken, giving 18 / 60 = 0.3. An empty range of 5 to 5 must
  // report 0 rather than divide by zero.
  const Case cases[] = {
      {0, 1, false, 0.4f, 0.4f, 0.4f},
      {0, 1, false, 2, 1, 1},
      {0, 1, false, -3, 0, 0},
      {0, 60, true, 17.6f, 18, 0.3f},
      {0, 60, true, 17.4f, 17, 17 / 60.0f},
      {-10, 10, false, 5, 5, 0.75f},
      {5, 5, false, 9, 5, 0},
  };
  for (const Case& c : cases) {
    // The slider is shared by all the cases and keeps its last range. The rows are ordered so that
    // setting the minimum first does not put it above the maximum still in place.
    slider->SetMinValue(c.min);
    slider->SetMaxValue(c.max);
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.value) << c.set << " in " << c.min << ".." << c.max;
    EXPECT_FLOAT_EQ(slider->normalizedValue(), c.normalized) << c.set << " in " << c.min << ".." << c.max;
    EXPECT_FLOAT_EQ(fill->anchorMax.x, c.normalized);
    EXPECT_FLOAT_EQ(fill->anchorMin.x, 0);
  }
}

TEST_F(SliderTest, NotifiesOnlyWhenTheValueMoves) {
  slider->SetMaxValue(60);
  slider->SetValue(60);
  slider->SetValue(60);
  slider->SetValueWithoutNotify(30);
  slider->SetMaxValue(20);  // pulls the value down with it
  slider->SetMaxValue(40);  // the value stays at 20
  // The first maximum leaves the value at 0 and reports nothing. Lowering the maximum to 20
  // changes the value from 30, and that does count as a change.
  EXPECT_EQ(heard, (std::vector<float>{60, 20}));
}

TEST_F(SliderTest, PressAndDragFollowTheFinger) {
  slider->SetMaxValue(100);
  InputScript script;
  script.Press(0, {200, 520}).MoveTo(2, {400, 530}).MoveTo(4, {700, 520}).Release(6, {700, 520});
  Frames(1);
  // (200 - 100) / 400 is 0.25 of the track. The press alone sets the value, before any movement.
  EXPECT_FLOAT_EQ(slider->value(), 25);
  Frames(2);
  EXPECT_FLOAT_EQ(slider->value(), 75);
  Frames(5);
  EXPECT_FLOAT_EQ(slider->value(), 100);  // past the end of the track
  // The release at frame 6 repeats the last position and adds no further event.
  EXPECT_EQ(heard, (std::vector<float>{25, 75, 100}));

  // Whole numbers, and a track that runs right to left.
  heard.clear();
  // Pulls the value down from 100 to 10 before the tap.
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->direction = SliderDirection::RightToLeft;
  InputScript tap;
  tap.Tap(0, {213, 520});  // 28% from the left: 72% along a right-to-left track
  Frames(3);
  // The tap gives about 7.2, rounded to 7.
  EXPECT_FLOAT_EQ(slider->value(), 7);
  // The fill follows the rounded value: 0.7 of the track measured from the right edge.
  EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.3f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1);
}

TEST_F(SliderTest, NonInteractableSliderIgnoresTouches) {
  slider->interactable = false;
  InputScript script;
  // These touches would move an interactable slider to 50% and then 87.5%.
  script.Press(0, {300, 520}).MoveTo(2, {450, 520}).Release(3, {450, 520});
  Frames(5);
  EXPECT_FLOAT_EQ(slider->value(), 0);
  EXPECT_TRUE(heard.empty());
}

class InputFieldTest : public UiSystemTest {
 protected:
  // Builds a 400 x 60 field with its text and placeholder children. The listener copies the name
  // because it runs long after this function has returned.
  InputField* MakeField(const std::string& name, float y) {
    GameObject* go = MakeRect(name, canvas, 100, y, 400, 60);
    auto* field = go->AddComponent<InputField>();
    field->textComponent = GameObject::Create("Text", go->transform())->AddComponent<Text>();
    field->placeholder = GameObject::Create("Placeholder", go->transform())->AddComponent<Text>();
    field->onEndEdit.AddListener([this, name](const std::string& t) { ended.push_back(name + ":" + t); });
    return field;
  }
  void SetUp() override {
    UiSystemTest::SetUp();
    // MakeField parents its object to the canvas, so the canvas has to exist first.
    canvas = MakeCanvas("Canvas");
    speed = MakeField("Speed", 800);
  }
  GameObject* canvas = nullptr;
  InputField* speed = nullptr;
  std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TypingGoesToTheFocusedFieldUntilTheEditEnds) {
  std::vector<std::string> changes;
  speed->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  InputScript script;
  script.Type(0, "ignored");  // not focused yet
  script.Tap(1, {300, 830});
  script.Type(3, "12.5x");
  script.KeyPress(5, KeyCode::Backspace);
  script.KeyPress(7, KeyCode::Return);
  script.Type(9, "after");
  // Frames 0 to 3 run here, ending just after the typing.
  Frames(4);
  EXPECT_TRUE(speed->isFocused());
  EXPECT_EQ(UIEventSystem::focusedInputField(), speed);
  EXPECT_EQ(speed->text(), "12.5x");
  EXPECT_EQ(speed->textComponent->text, "12.5x");
  EXPECT_FALSE(speed->placeholder->enabled());
  Frames(7);
  EXPECT_FALSE(speed->isFocused());
  EXPECT_EQ(speed->text(), "12.5");
  // Text typed in a single frame is reported as one change, not one per character.
  EXPECT_EQ(changes, (std::vector<std::string>{"12.5x", "12.5"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"Speed:12.5"}));
}

TEST_F(InputFieldTest, OtherPressesAndEscapeEndTheEdit) {
  InputField* gun = MakeField("Gun", 600);
  InputScript script;
  script.Tap(0, {300, 830}).Type(2, "7");
  script.Tap(4, {300, 630});  // the other field takes the focus
  script.Type(6, "250");
  script.Tap(8, {360, 100});  // a press on the game
  script.Tap(10, {300, 630}).Type(12, "9").KeyPress(13, KeyCode::Escape);
  // Runs past the last key press at frame 13.
  Frames(16);
  EXPECT_EQ(speed->text(), "7");
  EXPECT_EQ(gun->text(), "250");  // Escape put back the text it had when focused
  // Moving the focus, pressing elsewhere and Escape each end an edit and send the event. After
  // Escape it carries the restored text, without the 9.
  EXPECT_EQ(ended, (std::vector<std::string>{"Speed:7", "Gun:250", "Gun:250"}));
  EXPECT_EQ(UIEventSystem::focusedInputField(), nullptr);
}

TEST_F(InputFieldTest, ContentTypeAndLimitFilterTyping) {
  struct Case {
    InputFieldContentType type;
    int limit;
    const char* typed;
    const char* text;
  };
  // A limit of 0 means no limit. Line breaks and tabs are dropped, a minus sign counts only at the
  // start, and a second decimal point is ignored. The last case has a two-byte letter, so keeping
  // four letters shows that the limit counts characters rather than bytes.
  const Case cases[] = {
      {InputFieldContentType::Standard, 0, "Gun 5\n\t", "Gun 5"},
      {InputFieldContentType::IntegerNumber, 0, "-12a.5-", "-125"},
      {InputFieldContentType::DecimalNumber, 0, "-0.5.2e", "-0.52"},
      {InputFieldContentType::Standard, 4, "héllo", "héll"},
  };
  for (const Case& c : cases) {
    speed->SetTextWithoutNotify("");
    speed->contentType = c.type;
    speed->characterLimit = c.limit;
    InputScript script;
    // Return ends the edit, so each case starts by focusing the field again.
    script.Tap(0, {300, 830}).Type(2, c.typed).KeyPress(3, KeyCode::Return);
    Frames(6);
    EXPECT_EQ(speed->text(), c.text) << c.typed;
  }
}

class PageViewTest : public UiSystemTest {
 protected:
  void SetUp() override {
    UiSystemTest::SetUp();
    GameObject* canvas = MakeCanvas("Canvas");
    // The view is 720 wide, which makes 720 the distance from one page to the next in the
    // positions checked below.
    GameObject* view = MakeRect("Shop", canvas, 0, 200, 720, 600);
    pages = view->AddComponent<PageView>();
    for (int i = 0; i < 3; ++i) {
      GameObject* page = GameObject::Create("Page" + std::to_string(i), view->transform());
      pageRects.push_back(Stretch(page));
      MakeButton("Gun" + std::to_string(i), page, 100, 100, 200, 200, &clicks[i]);
    }
    pages->onPageChanged.AddListener([this](int p) { changes.push_back(p); });
    // Gives the view a frame to arrange its pages before a test touches them.
    Frames(1);
  }
  // Lets any snap finish.
  void Settle() { Frames(30); }
  PageView* pages = nullptr;
  std::vector<RectTransform*> pageRects;
  int clicks[3] = {0, 0, 0};
  std::vector<int> changes;
};

TEST_F(PageViewTest, SwipesPastTheThresholdTurnThePage) {
  struct Case {
    const char* what;
    float fromX, toX;
    int start, page;
  };
  // A drag of 150 turns the page and one of 50 does not. At either end there is no further page to
  // go to, so even a drag of 300 returns to the same one.
  const Case cases[] = {
      {"swipe left", 500, 350, 0, 1},
      {"short swipe left snaps back", 500, 450, 0, 0},
      {"swipe right on the first page", 200, 500, 0, 0},
      {"swipe right", 200, 350, 1, 0},
      {"long drag lands on the nearest page", 700, 20, 1, 2},
      {"swipe left on the last page", 500, 200, 2, 2},
  };
  for (const Case& c : cases) {
    pages->SetPage(c.start, false);
    // Moving to the start page may itself be reported, so the list is emptied before the swipe.
    changes.clear();
    InputScript script;
    script.Drag(0, {c.fromX, 500}, {c.toX, 500}, 6);
    // Enough for the swipe to be over. The page number must already be right here, before the
    // slide has settled.
    Frames(7);
    EXPECT_EQ(pages->currentPage(), c.page) << c.what;
    EXPECT_EQ(changes, c.page == c.start ? std::vector<int>{} : std::vector<int>{c.page}) << c.what;
    Settle();
    EXPECT_FALSE(pages->isSnapping()) << c.what;
    // With page 1 current, the three pages stand at -720, 0 and 720.
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(pageRects[i]->anchoredPosition.x, (i - c.page) * 720.0f) << c.what << " page " << i;
  }
}

TEST_F(PageViewTest, PagesFollowTheFingerAndSwipesStartingOnAButtonDoNotClick) {
  InputScript script;
  script.Press(0, {200, 400}).MoveTo(2, {150, 400}).MoveTo(4, {80, 400}).Release(6, {80, 400});
  Button* gun0 = pageRects[0]->transform()->GetChild(0)->gameObject()->GetComponent<Button>();
  Frames(1);
  // The touch begins on the button, which is pressed until the movement turns it into a swipe.
  EXPECT_TRUE(gun0->isPressed());
  Frames(2);
  EXPECT_FLOAT_EQ(pageRects[0]->anchoredPosition.x, -50);
  EXPECT_FALSE(gun0->isPressed());  // the swipe took the touch from it
  Frames(2);
  EXPECT_FLOAT_EQ(pageRects[0]->anchoredPosition.x, -120);
  Settle();
  EXPECT_EQ(pages->currentPage(), 1);
  EXPECT_EQ(clicks[0], 0);

  // A tap on the page in view reaches its button; the page that slid away is out of reach.
  InputScript tap;
  tap.Tap(0, {200, 400});
  Frames(3);
  // The second page's button now lies where the first one was touched before, so the same point
  // reaches it.
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[0], 0);
}

TEST_F(PageViewTest, SetPageSlidesInRealTimeAndClamps) {
  Time::SetTimeScale(0);  // a paused game still moves its menus
  pages->SetPage(2);
  // The page number changes at once; only the scroll position takes time to arrive.
  EXPECT_EQ(pages->currentPage(), 2);
  EXPECT_TRUE(pages->isSnapping());
  Frames(7);  // about half the 0.25 s snap
  const float mid = pages->scrollPosition();
  EXPECT_GT(mid, 720);
  EXPECT_LT(mid, 1440);
  // Makes 17 frames in all, enough to finish the snap.
  Frames(10);
  EXPECT_FALSE(pages->isSnapping());
  EXPECT_FLOAT_EQ(pages->scrollPosition(), 1440);

  pages->SetPage(9, false);
  pages->SetPage(-1, false);
  EXPECT_EQ(pages->currentPage(), 0);
  EXPECT_FLOAT_EQ(pageRects[2]->anchoredPosition.x, 1440);
  // Page 9 is limited to 2, which is already current and so reports nothing. Page -1 becomes 0 and
  // is reported.
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));

  // Pages that go away take the current page with them.
  pages->SetPage(2, false);
  pageRects[2]->gameObject()->SetActive(false);
  // The view takes notice of the missing page during the next frame.
  Frames(1);
  EXPECT_EQ(pages->currentPage(), 1);
  EXPECT_EQ(pages->pageCount(), 2);
  // A page change forced by a vanishing page is reported like any other.
  EXPECT_EQ(changes.back(), 1);
}

}  // namespace
