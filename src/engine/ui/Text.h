#pragma once
// Text: a string drawn in a font on a UI rectangle.
//
// Layout is monospaced at the font size: every character advances by the font size
// and lines are the font size times the line spacing apart. Each character is one
// quad of font size × font size, line breaks included (a line break's quad sits after
// the last character of its line), so the mesh has 4 vertices and 6 stream entries per
// character. Lines are placed inside the rectangle by the alignment and may overflow
// it; there is no wrapping.
//
//     preferred width  = the longest line's characters × font size (breaks not counted)
//     preferred height = lines × font size × line spacing
//
// With rich text on, markup tags (<b>, </b>, <i>, </i>, <size=..>, </size>,
// <color=..>, </color>, <material=..>, </material>) are not characters: they take no
// quad and no width (the styles themselves are not applied). Anything else between
// angle brackets is ordinary text. The font defaults to the built-in "Default-Font";
// nothing else of the font is read.
//
// Template fields: text, font, fontSize, lineSpacing, richText, alignment, and the
// Graphic fields (color, raycastTarget).

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
ZAN_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter,
         LowerRight)

class Text : public Graphic {
public:
    static constexpr int kDefaultFontSize = 14;

    Text();

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    Font* GetFont() const { return font_.Get(); }
    void SetFont(Font* font);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);
    bool RichText() const { return richText_; }
    void SetRichText(bool richText);
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);

    // The characters drawn (markup removed when rich text is on), as code points.
    std::u32string DisplayedCharacters() const;
    // The drawn lines, without their breaks.
    std::vector<std::u32string> Lines() const;
    // Characters drawn, line breaks included (= quads).
    int CharacterCount() const { return static_cast<int>(DisplayedCharacters().size()); }

    float PreferredWidth() const;
    float PreferredHeight() const;

    // The markup tags removed from `text` (what rich text draws).
    static std::string StripMarkup(std::string_view text);

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;
    bool MeshInputsChanged() const override;
    void MeshInputsBuilt() override;

private:
    friend auto ZanRecordDecl(TypeTag<Text>);

    std::string text_;
    Handle<Font> font_;
    int fontSize_ = kDefaultFontSize;
    float lineSpacing_ = 1.0f;
    bool richText_ = true;
    TextAnchor alignment_ = TextAnchor::UpperLeft;

    // Inputs of the last mesh, so writes into the fields are seen.
    std::string builtText_;
    int builtSize_ = 0;
    float builtSpacing_ = 0.0f;
    bool builtRich_ = false;
    TextAnchor builtAlignment_ = TextAnchor::UpperLeft;
};

ZAN_COMPONENT(Text, Graphic, (text_, "text"), (font_, "font"), (fontSize_, "fontSize"), (lineSpacing_, "lineSpacing"),
              (richText_, "richText"), (alignment_, "alignment"))

}  // namespace engine
