#include "dxf/mleader_content.h"

#include <cmath>
#include <string_view>

#include "dxf/entity_kind.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// The section the groups being read stand in.
enum class Section : uint8_t { Entity, Context, Leader, Line };

class MLeaderReader {
 public:
  void Read(const DxfGroup& group) {
    using namespace MultiLeaderPositions;
    const int code = group.Code;
    if (code >= ContextOpen && code <= LineClose && code != TextOrLineOpen) {
      Mark(code);
      return;
    }
    if (code == TextOrLineOpen) {
      // 304 opens a leader line inside a leader and is the text anywhere else.
      if ((section_ == Section::Leader || section_ == Section::Line) && IsMarker(group.Value, LineMarker)) {
        section_ = Section::Line;
        content_.Leaders.back().Lines.emplace_back();
      } else if (section_ == Section::Context) {
        content_.HasText = true;
        content_.Text.String += group.Value.IsText() ? group.Value.TextView() : std::string_view(group.Value.AsText());
      }
      return;
    }
    if (code == 341) {
      if (section_ == Section::Context) content_.Block.Handle = group.Value.AsText();
      return;
    }
    const auto number = group.Value.AsNumber();
    if (!number) return;
    switch (section_) {
      case Section::Entity: ReadEntityTerm(code, *number); break;
      case Section::Context: ReadContextTerm(code, *number); break;
      case Section::Leader: ReadLeaderTerm(code, *number); break;
      case Section::Line: ReadLineTerm(code, *number); break;
    }
  }

  MLeaderContent Finish() {
    content_.HasBlock = hasBlock_ && !content_.Block.Handle.empty();
    // The context's size is scaled already; the entity's, as its style's, is not.
    if (!(content_.ArrowheadSize > 0)) {
      const double scale = content_.Scale > 0 && std::isfinite(content_.Scale) ? content_.Scale : 1;
      content_.ArrowheadSize = entityArrowheadSize_ * scale;
    }
    return std::move(content_);
  }

 private:
  static bool IsMarker(const Value& value, std::string_view marker) {
    return value.IsText() && EqualsIgnoringAsciiCase(TrimSpaces(value.TextView()), marker);
  }

  void Mark(int code) {
    using namespace MultiLeaderPositions;
    switch (code) {
      case ContextOpen:
        section_ = Section::Context;
        break;
      case ContextClose:
        section_ = Section::Entity;
        break;
      case LeaderOpen:
        if (section_ == Section::Entity) break;
        section_ = Section::Leader;
        content_.Leaders.emplace_back();
        break;
      case LeaderClose:
        if (section_ == Section::Leader || section_ == Section::Line) section_ = Section::Context;
        break;
      case LineClose:
        if (section_ == Section::Line) section_ = Section::Leader;
        break;
      default:
        break;
    }
  }

  void ReadEntityTerm(int code, double number) {
    switch (code) {
      case 170:
        content_.LineKind = number == 0 ? MLeaderLineKind::Invisible
                            : number == 2 ? MLeaderLineKind::Spline
                                          : MLeaderLineKind::Straight;
        break;
      case 291: content_.Dogleg = number != 0; break;
      case 91: content_.LineColor = MLeaderColorOf(number); break;
      case 42: entityArrowheadSize_ = number; break;
      default: break;
    }
  }

  void ReadContextTerm(int code, double number) {
    MLeaderText& text = content_.Text;
    MLeaderBlock& block = content_.Block;
    switch (code) {
      case 40: content_.Scale = number; break;
      case 41: content_.TextHeight = number; break;
      case 140: content_.ArrowheadSize = number; break;
      case 12: text.Location.X = number; break;
      case 22: text.Location.Y = number; break;
      case 13: text.Direction.X = number; break;
      case 23: text.Direction.Y = number; break;
      case 42: text.Rotation = number; break;
      case 43: text.Width = number; break;
      case 45: text.LineSpacing = number; break;
      case 90: text.Color = MLeaderColorOf(number); break;
      case 171: text.Attachment = number >= 1 && number <= 9 ? static_cast<int>(number) : 1; break;
      case 296: hasBlock_ = number != 0; break;
      case 15: block.Location.X = number; break;
      case 25: block.Location.Y = number; break;
      case 16: block.Scale.X = number; break;
      case 26: block.Scale.Y = number; break;
      case 46: block.Rotation = number; break;
      default: break;
    }
  }

  void ReadLeaderTerm(int code, double number) {
    MLeaderBranch& leader = content_.Leaders.back();
    switch (code) {
      case 10: leader.Landing.X = number, leader.HasLanding = true; break;
      case 20: leader.Landing.Y = number; break;
      case 11: leader.DoglegDirection.X = number; break;
      case 21: leader.DoglegDirection.Y = number; break;
      case 40: leader.DoglegLength = number; break;
      default: break;
    }
  }

  // Each 10 starts a vertex and the 20 after it gives its y.
  void ReadLineTerm(int code, double number) {
    std::vector<MLeaderPoint>& line = content_.Leaders.back().Lines.back();
    if (code == 10) line.push_back({number, 0});
    else if (code == 20 && !line.empty()) line.back().Y = number;
  }

  MLeaderContent content_;
  Section section_ = Section::Entity;
  bool hasBlock_ = false;
  double entityArrowheadSize_ = 0;
};

}  // namespace

MTextColor MLeaderColorOf(double value) {
  if (!(std::fabs(value) < 4.3e9)) return {};
  const auto bits = static_cast<uint32_t>(static_cast<int64_t>(value));
  switch (bits >> 24) {
    case 0xC2: return {MTextColor::Source::True, static_cast<int32_t>(bits & 0xFFFFFF)};
    case 0xC3: return {MTextColor::Source::Number, static_cast<int32_t>(bits & 0xFF)};
    default: return {};
  }
}

MLeaderContent ReadMLeaderContent(std::span<const DxfGroup> groups) {
  MLeaderReader reader;
  for (const DxfGroup& group : groups) reader.Read(group);
  return reader.Finish();
}

}  // namespace DXF
