/*
 * Keeps a number inside a range and mirrors it in the anchors of a fill and a handle. Changes made
 * through the setters constrain the number, move the anchors and then, unless told not to notify,
 * run onValueChanged if the outcome differs. Authored fields bypass that path and are put in order
 * by Awake. A touch becomes a fraction of the track and then follows the path of
 * SetNormalizedValue.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/detail/UIFields.h"

namespace engine {

// Authored values are stored as written: their order in the file is not theirs to choose, so the range
// and rounding are applied when the value is read (and reported, if the range is reversed, on waking).
struct SliderFields {
  static void Min(Slider& s, const float& v) { s._minValue = v; }
  static void Max(Slider& s, const float& v) { s._maxValue = v; }
  static void Whole(Slider& s, const bool& v) { s._wholeNumbers = v; }
  static void Value(Slider& s, const float& v) { s._value = v; }
};

namespace {

Registrar reg([] {
  RegisterEnum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                    {"RightToLeft", SliderDirection::RightToLeft},
                                                    {"BottomToTop", SliderDirection::BottomToTop},
                                                    {"TopToBottom", SliderDirection::TopToBottom}});
  RegisterComponent<Slider>("Slider")
      .Field("interactable", &Slider::interactable)
      .Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged);
  ui_detail::AddField<Slider, float>("minValue", &SliderFields::Min);
  ui_detail::AddField<Slider, float>("maxValue", &SliderFields::Max);
  ui_detail::AddField<Slider, bool>("wholeNumbers", &SliderFields::Whole);
  ui_detail::AddField<Slider, float>("value", &SliderFields::Value);
  RegisterUIAction("Slider.SetValue", &Slider::SetValue);
});

std::string PathOf(const Transform* t) {
  std::string path = t->gameObject()->name();
  for (const Transform* p = t->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
  return path;
}

}  // namespace

float Slider::Constrain(float v) const {
  // The setters can leave the bounds reversed, and std::clamp needs them ordered. In a
  // whole-number range of 0 to 10, 12.4 gives 10 and 3.5 gives 4.
  const float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
  v = std::clamp(v, lo, hi);
  return _wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // Equal bounds would divide by zero.
  if (_maxValue == _minValue) return 0;
  return (value() - _minValue) / (_maxValue - _minValue);
}

void Slider::Set(float v, bool notify) {
  const float before = value();
  _value = Constrain(v);
  UpdateVisuals();
  // Compares constrained values, so setting 3.2 on a whole-number slider at 3 runs nothing. The
  // anchors have moved by now, so a handler sees them up to date.
  if (notify && _value != before) onValueChanged.Invoke(_value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetNormalizedValue(float t) {
  t = Clamp01(t);
  Set(_minValue + (_maxValue - _minValue) * t, true);
}

// Callers read `before` ahead of changing the range or rounding, so a value moved by the new rule
// is reported: at 80, lowering the maximum from 100 to 50 runs the event with 50.
void Slider::Reconstrain(float before) {
  _value = Constrain(_value);
  UpdateVisuals();
  if (_value != before) onValueChanged.Invoke(_value);
}

void Slider::SetMinValue(float v) {
  const float before = value();
  _minValue = v;
  Reconstrain(before);
}

void Slider::SetMaxValue(float v) {
  const float before = value();
  _maxValue = v;
  Reconstrain(before);
}

void Slider::SetWholeNumbers(bool whole) {
  const float before = value();
  _wholeNumbers = whole;
  Reconstrain(before);
}

void Slider::Awake() {
  if (_minValue > _maxValue) {
    // Logged ahead of the swap, since the arguments spell out the range as it will be afterwards.
    Log::ErrorF("Slider \"{}\": minValue {} is above maxValue {}; using {} to {}", PathOf(transform()), _minValue,
                _maxValue, _maxValue, _minValue);
    std::swap(_minValue, _maxValue);
  }
  // Runs no event: this settles authored data and is not a change of value. The anchors follow in
  // OnEnable.
  _value = Constrain(_value);
}

void Slider::OnEnable() { UpdateVisuals(); }

// Writes the anchors on the sliding axis only, leaving the other axis as authored. At 0.3 the fill
// spans 0 to 0.3 and the handle sits at 0.3; reversed, they are 0.7 to 1 and 0.7.
void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const int axis = horizontal() ? 0 : 1;
  auto setAxis = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.Get()) {
    setAxis(fill->anchorMin, reversed() ? 1 - t : 0);
    setAxis(fill->anchorMax, reversed() ? 1 : t);
  }
  if (RectTransform* handle = handleRect.Get()) {
    const float at = reversed() ? 1 - t : t;
    setAxis(handle->anchorMin, at);
    setAxis(handle->anchorMax, at);
  }
}

void Slider::FollowPointer(Vector2 screenPoint) {
  const Transform* track = transform();
  // Anchors are fractions of the parent's rectangle, so measuring the touch against the handle's
  // parent puts the handle under the finger. The fill's parent comes next, then the slider itself.
  if (RectTransform* h = handleRect.Get(); h && h->transform()->parent())
    track = h->transform()->parent();
  else if (RectTransform* f = fillRect.Get(); f && f->transform()->parent())
    track = f->transform()->parent();
  const Rect r = RectTransformUtility::ScreenRect(track);
  const float length = horizontal() ? r.width : r.height;
  if (length <= 0) return;
  // On a track from x 100, 200 long, a touch at 150 gives 0.25, or 0.75 when reversed. Touches
  // beyond the ends are clamped by SetNormalizedValue.
  float t = horizontal() ? (screenPoint.x - r.x) / length : (screenPoint.y - r.y) / length;
  if (reversed()) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) { FollowPointer(e.position); }

void Slider::OnDrag(const PointerEventData& e) { FollowPointer(e.position); }

}  // namespace engine
