/*
 * Keeps the current display language, stores it as a preference and serves translated text to the
 * tables and to the UI components below. Construction restores the saved language or falls back to
 * the default, and each change of language reloads the translation dictionary. ZH_Hans is the
 * source language and needs no dictionary. Some components apply the language once when they awake
 * or start, while others compare it on every update with the one they last applied. Fonts and
 * sprites for the polling components come through callbacks that other code must set.
 */
#include "ui/LanguageManager.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <exception>

#include "core/AssetManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "player/SaveGameController.h"
#include "tables/CSVHelper.h"
#include "tables/CSVManager.h"
#include "tables/CSVTables.h"

ENGINE_REGISTER_COMPONENT(TextLanguage);
ENGINE_REGISTER_COMPONENT(UITextLanguageTool);
ENGINE_REGISTER_COMPONENT(ImageLanguage);
ENGINE_REGISTER_COMPONENT(UIFontLanguageTool);
ENGINE_REGISTER_COMPONENT(UIImageFontLanguageTool);
ENGINE_REGISTER_COMPONENT(UIImageLanguageTool);

namespace {

// Indexed by the numeric value of ELanguageType, so the order has to follow the enum. The names
// are also written to the preferences and used in table names and sprite paths, so renaming one
// affects all of these.
const char* const kNames[] = {"None", "ZH_Hans", "ZH_Hant", "English", "Japan"};

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = s.find_first_not_of(blanks);
    // Text made only of blanks returns here, before the subtraction below could work on npos.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Accepts an exact, case-sensitive name or a plain number. Limiting numbers to 8 digits keeps
// std::stoi within int range, but a value outside the known languages can still come back, so the
// caller has to check the range.
std::optional<ELanguageType> ParseLanguage(const std::string& s) {
    for (int i = 0; i < 5; ++i)
        if (s == kNames[i]) return static_cast<ELanguageType>(i);
    if (!s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }) && s.size() < 9)
        return static_cast<ELanguageType>(std::stoi(s));
    return std::nullopt;
}

// Whether every placeholder of the pattern names one of `count` arguments.
bool PlaceholdersFit(const std::string& pattern, size_t count) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A doubled brace is an escaped literal, so both characters are skipped and no placeholder
        // is looked for.
        if (pattern[i] == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            ++i;
            continue;
        }
        if (pattern[i] != '{') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t index = 0;
        bool digits = false;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
            index = index * 10 + static_cast<size_t>(pattern[j] - '0');
            digits = true;
            // Stops long digit runs before the index can overflow.
            if (index > 1000) return false;
            ++j;
        }
        // Rejects a brace without a number, an index past the arguments and a missing closing
        // brace. "{0} of {1}" fits 2 arguments but not 1. Whatever stands between the number and
        // the closing brace is not checked.
        if (!digits || index >= count || pattern.find('}', j) == std::string::npos) return false;
        i = pattern.find('}', j);
    }
    return true;
}

}  // namespace

const char* LanguageName(ELanguageType language) {
    int i = static_cast<int>(language);
    return i >= 0 && i < 5 ? kNames[i] : "";
}

LanguageManager::LanguageManager() {
    // The static makes the reset hook register once per process, however often a manager is
    // constructed. The hook drops the callbacks, so they must be set again after a runtime reset.
    static const bool once = (engine::Runtime::AddResetHook([] {
                                  loadObject = nullptr;
                                  loadSprite = nullptr;
                                  getTextureID = nullptr;
                                  getImageFontID = nullptr;
                                  getFontID = nullptr;
                                  getLanguageBySystem = nullptr;
                                  setFont = nullptr;
                              }),
                              true);
    (void)once;
    ReadLanguage();
    // Table texts marked for translation come through here too.
    CSVHelper::languageValue = [](const std::string& text, const std::string& table) {
        return LanguageManager::Instance().GetLanguageValue(text, table);
    };
}

void LanguageManager::ReadLanguage() {
    SetDefaultLanguage();
    // GetLanguage applies the saved language itself when it finds a valid one, so the default is
    // set, and thereby saved, only when it returns false.
    if (!GetLanguage()) SetLanguage(defaultLanguage);
}

bool LanguageManager::GetLanguage() {
    std::string s = SaveGameController::PrefsGetString(key);
    if (s == "0") return false;
    std::optional<ELanguageType> parsed = ParseLanguage(s);
    // ParseLanguage can return any number of up to 8 digits, so None and values above 4 are turned
    // away here.
    if (!parsed || *parsed == ELanguageType::None || static_cast<int>(*parsed) > 4) return false;
    // Applying the language also rewrites the preference by name: a saved "3" becomes "English".
    SetLanguage(*parsed);
    return true;
}

void LanguageManager::SetLanguage(ELanguageType language) {
    // None is refused before anything changes, so the previous language, its preference and its
    // dictionary stay in place.
    if (language == ELanguageType::None) {
        engine::Log::Error("设置了空语言");
        return;
    }
    // Must be set before the reload, which picks its table by the current language.
    curLanguage = language;
    SaveGameController::PrefsSetString(key, LanguageName(language));
    ReloadLanguageCSV();
}

void LanguageManager::ReloadLanguageCSV() {
    // Cleared even when nothing is loaded afterwards, so entries of the previous language cannot
    // linger.
    language_dict.clear();
    if (curLanguage != ELanguageType::ZH_Hans) LoadLanguageBytes();
}

// Fills the dictionary from the table of the current language, such as client_translation_English.
// A missing table leaves it empty. An exception is logged and not passed on, and the rows read
// before it remain.
void LanguageManager::LoadLanguageBytes() {
    std::string tableName = std::string("client_translation_") + LanguageName(curLanguage);
    try {
        auto table = CSVManager::Instance().GetCSVTable(tableName);
        if (!table) return;
        auto clean = [](const std::string& s) { return CSVHelper::ReplaceLineBreaks(Trim(s)); };
        for (const auto& [rowKey, row] : table->GetAllCSVBytesData()) {
            row->BeginLoad();
            // The leading integer is read and dropped; the three strings that follow are table
            // name, source text and translation, in that order.
            row->ReadIntValue();
            std::string tableText = clean(row->ReadString());
            std::string source = clean(row->ReadString());
            std::string text = clean(row->ReadString());
            language_dict.emplace(tableText + source, text);  // the first row of a key wins
        }
    } catch (const std::exception& e) {
        engine::Log::Error("翻译表 " + tableName + " 解析失败");
        engine::Log::Error(e.what());
    }
}

// The table name comes first, so the same source text can be translated differently per table:
// table "shop" and source " Buy " give "shopBuy".
std::string LanguageManager::GetLanguageKey(const std::string& source, const std::string& table) {
    return table + Trim(source);
}

std::string LanguageManager::GetLanguageValue(const std::string& source, const std::string& tableName) const {
    std::string trimmed = Trim(source);
    if (trimmed.empty()) return {};
    std::string shown = CSVHelper::ReplaceLineBreaks(trimmed);
    // The source language is returned as it is, apart from trimming and line breaks.
    if (curLanguage == ELanguageType::ZH_Hans) return shown;
    auto it = language_dict.find(GetLanguageKey(source, tableName));
    // The prefixes make gaps visible on screen: "#" marks text with no entry, "※" an entry whose
    // translation is empty.
    if (it == language_dict.end()) return "#" + shown;
    if (it->second.empty()) return "※" + shown;
    return it->second;
}

std::string LanguageManager::GetText(int id, const std::vector<std::any>* args) const {
    auto row = CSVText::GetText(id);
    if (!row || row->text().empty()) return "Error";
    const std::string& text = row->text();
    // Without arguments the text is returned unformatted, so placeholders and doubled braces stay
    // as written.
    if (!args || args->empty()) return text;
    std::vector<std::string> owned;
    std::vector<engine::FormatArg> list;
    owned.reserve(args->size());
    bool ok = PlaceholdersFit(text, args->size());
    for (const std::any& a : *args) {
        // std::any_cast matches the exact type only: an unsigned or a short is not taken as an int
        // and ends in the last branch, which fails the whole call. A string literal stored in
        // std::any arrives as const char*.
        if (const int* i = std::any_cast<int>(&a)) {
            list.emplace_back(*i);
        } else if (const long long* l = std::any_cast<long long>(&a)) {
            list.emplace_back(*l);
        } else if (const float* f = std::any_cast<float>(&a)) {
            list.emplace_back(*f);
        } else if (const double* d = std::any_cast<double>(&a)) {
            list.emplace_back(*d);
        } else if (const bool* b = std::any_cast<bool>(&a)) {
            list.emplace_back(*b);
        } else if (const std::string* s = std::any_cast<std::string>(&a)) {
            list.emplace_back(*s);
        } else if (const char* const* c = std::any_cast<const char*>(&a)) {
            list.emplace_back(*c);
        } else {
            ok = false;
            list.emplace_back("");
        }
    }
    // Checked before formatting, so a pattern that does not fit never reaches FormatList. The
    // result is then empty, unlike the "Error" returned for a missing or empty row.
    if (!ok) {
        engine::Log::Error("the text's placeholders do not fit its arguments: " + text);
        engine::Log::Error("获取文字错误。请检查Text表。id:" + std::to_string(id) + " args len:" + std::to_string(args->size()));
        return {};
    }
    return engine::FormatList(text, list);
}

// ---- components ------------------------------------------------------------------------

void TextLanguage::Awake() {
    _text = GetComponent<engine::Text>();
    if (_text) _text->SetText(LanguageManager::Instance().GetText(key));
}

void TextLanguage::VisitFields(engine::FieldVisitor& v) { v.Field("key", key); }

void UITextLanguageTool::Start() {
    ELanguageType current = LanguageManager::Instance().CurLanguage();
    // imageLanguage is a visited field holding the language the text is already in; if it equals
    // the current one, the existing text is kept.
    if (imageLanguage == current) return;
    SetLanguageText();
    imageLanguage = current;
}

void UITextLanguageTool::SetLanguageText() {
    auto row = CSVText::GetText(id);
    if (!Text) Text = GetComponent<engine::Text>();
    // A missing row leaves the text as it was, unlike GetText, which would show "Error".
    if (row && Text) Text->SetText(row->text());
}

void UITextLanguageTool::VisitFields(engine::FieldVisitor& v) {
    v.Field("id", id);
    v.Field("Text", Text);
    v.Field("imageLanguage", imageLanguage);
}

// The default language uses the bare name and the others append theirs. For imageName "Title" that
// is UI/Texture/Title, or UI/Texture/TitleEnglish when English is current and not the default.
std::string ImageLanguage::SpritePath() const {
    const auto& lm = LanguageManager::Instance();
    std::string suffix = lm.CurLanguage() == lm.DefaultLanguage() ? "" : LanguageName(lm.CurLanguage());
    return "UI/Texture/" + imageName + suffix;
}

void ImageLanguage::Awake() {
    image = GetComponent<engine::Image>();
    if (!image) return;
    // If no sprite is found, the image keeps the one it has.
    if (auto sprite = KStore::AssetManager::Instance().LoadSprite(SpritePath(), "", ".png")) image->SetSprite(sprite);
}

void ImageLanguage::VisitFields(engine::FieldVisitor& v) { v.Field("imageName", imageName); }

void UIFontLanguageTool::Update() {
    ELanguageType current = LanguageManager::Instance().CurLanguage();
    if (fontLanguage == current) return;
    ReplaceFont();
    // Recorded whatever ReplaceFont achieved, so the replacement is tried once per change of
    // language and not on every frame.
    fontLanguage = current;
}

void UIFontLanguageTool::ReplaceFont() {
    auto* text = GetComponent<engine::Text>();
    if (!LanguageManager::getFontID) return;
    int id = LanguageManager::getFontID();
    // The loaded font is kept with its id, so languages that share a font do not load it again. An
    // asset that is not a font casts to null, and the text then keeps its present font.
    if (id != fontID) {
        auto asset = LanguageManager::loadObject ? LanguageManager::loadObject(id) : nullptr;
        font = std::dynamic_pointer_cast<engine::Font>(asset);
        fontID = id;
    }
    if (text && font && LanguageManager::setFont) LanguageManager::setFont(text, font);
}

void UIImageFontLanguageTool::Update() {
    ELanguageType current = LanguageManager::Instance().CurLanguage();
    if (fontImageLanguage == current) return;
    ReplaceImageFont();
    fontImageLanguage = current;
}

void UIImageFontLanguageTool::ReplaceImageFont() {
    auto* text = GetComponent<engine::Text>();
    if (!text || !LanguageManager::getImageFontID || !LanguageManager::loadObject) return;
    auto current = text->font();
    // The id is a base id found by the name of the font now on the text, plus the language's
    // numeric value: base 100 with value 3, named English, gives 103.
    int id = LanguageManager::getImageFontID(current ? current->Name() : "") +
             static_cast<int>(LanguageManager::Instance().CurLanguage());
    if (auto f = std::dynamic_pointer_cast<engine::Font>(LanguageManager::loadObject(id))) text->SetFont(f);
}

void UIImageLanguageTool::Update() {
    ELanguageType current = LanguageManager::Instance().CurLanguage();
    if (imageLanguage == current) return;
    ReplaceSprite();
    imageLanguage = current;
}

void UIImageLanguageTool::ReplaceSprite() {
    auto* image = GetComponent<engine::Image>();
    if (!image || !image->sprite() || !LanguageManager::getTextureID || !LanguageManager::loadSprite) return;
    auto sprite = image->sprite();
    std::string textureName = sprite->GetTexture() ? sprite->GetTexture()->Name() : "";
    int id = LanguageManager::getTextureID(textureName) + static_cast<int>(LanguageManager::Instance().CurLanguage());
    // The sprite's own name goes along with the id, so the replacement is looked up by the same
    // name under the new language's id. If nothing is found, the current sprite stays.
    if (auto s = LanguageManager::loadSprite(id, sprite->Name())) image->SetSprite(s);
}
