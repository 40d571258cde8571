#pragma once
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class SliderDirection : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue, set by pressing and dragging along the slider. The fill's anchors
// span the track up to the value and the handle's anchors sit at it, so both follow the value. The track
// is the handle's parent rectangle, else the fill's parent, else the slider's own rectangle.
class Slider : public Selectable {
 public:
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  // The new value, only when it changes.
  UIEvent<float> onValueChanged;

  float minValue() const { return _minValue; }
  float maxValue() const { return _maxValue; }
  bool wholeNumbers() const { return _wholeNumbers; }
  // Always inside the range, and whole when wholeNumbers is set.
  float value() const { return Constrain(_value); }
  // 0 at minValue, 1 at maxValue (0 for an empty range).
  float normalizedValue() const;

  // Changing the range or rounding keeps the value inside it, telling onValueChanged when that moves it.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool whole);
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);

  void Awake() override;
  void OnEnable() override;

  bool takesDrag() const override { return true; }
  bool dragsAtOnce() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  friend struct SliderFields;
  float Constrain(float v) const;
  void Set(float v, bool notify);
  // After a change of range or rounding: the value moves inside, telling when it moved from `before`.
  void Reconstrain(float before);
  void UpdateVisuals();
  void FollowPointer(Vector2 screenPoint);
  bool horizontal() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  }
  bool reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  }

  float _minValue = 0;
  float _maxValue = 1;
  bool _wholeNumbers = false;
  float _value = 0;
};

}  // namespace engine
