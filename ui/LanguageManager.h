/*
 * Keeps one language choice and one dictionary for the whole program behind
 * LanguageManager::Instance(), and answers lookups by source text or by numeric id. LanguageHelper
 * and GetTextById are short ways into that same instance, so they see whatever language is loaded
 * there. Assets, sprites, fonts and the system language come in through static std::function
 * hooks, which have to be assigned before code that calls them runs. The components hold their own
 * id, key or language value and no dictionary of their own.
 */
#pragma once
// Localisation: the current language and its translation dictionary (source text written in
// Simplified Chinese -> shown text), texts of the text table by id, and the template
// components that fill texts and pick sprites and fonts by language.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
// Names are enough here, since the header uses these types through pointers, shared_ptr and Ref;
// code that calls their members needs the full headers.
class Asset;
class Font;
class Image;
class Sprite;
class Text;
}  // namespace engine

// The values are written out, so a new language must not shift the others: 3 has to stay English
// wherever a language is kept as a number.
enum class ELanguageType { None = 0, ZH_Hans = 1, ZH_Hant = 2, English = 3, Japan = 4 };

const char* LanguageName(ELanguageType language);

class LanguageManager : public KStore::Singleton<LanguageManager> {
public:
    static constexpr const char* key = "Language";

    using LoadHandler = std::function<std::shared_ptr<engine::Asset>(int assetsID)>;
    using LoadSpriteHandler = std::function<std::shared_ptr<engine::Sprite>(int id, const std::string& name)>;
    using GetTextureID = std::function<int(const std::string& textureName)>;
    using GetImageFontID = std::function<int(const std::string& textureName)>;
    using GetFontID = std::function<int()>;
    using GetLanguageBySystem = std::function<ELanguageType()>;
    using SetFont = std::function<void(engine::Text* text, const std::shared_ptr<engine::Font>& font)>;
    // Empty until assigned, and calling an empty std::function throws std::bad_function_call.
    // Being static inline, one set of hooks serves the program and can be connected before the
    // singleton exists.
    static inline LoadHandler loadObject;
    static inline LoadSpriteHandler loadSprite;
    static inline GetTextureID getTextureID;
    static inline GetImageFontID getImageFontID;
    static inline GetFontID getFontID;
    static inline GetLanguageBySystem getLanguageBySystem;
    static inline SetFont setFont;

    LanguageManager();

    ELanguageType CurLanguage() const { return curLanguage; }
    ELanguageType DefaultLanguage() const { return defaultLanguage; }
    std::string GetLanguageValue(const std::string& _chinese_content, const std::string& _table_name) const;
    std::string GetText(int _id, const std::vector<std::any>* args = nullptr) const;
    static std::string GetTextById(int _id, const std::vector<std::any>* args = nullptr) {
        return Instance().GetText(_id, args);
    }
    void SetLanguage(ELanguageType _language);
    void Init() { ReadLanguage(); }
    void SetDefaultLanguage() {}
    std::size_t DictionarySize() const { return language_dict.size(); }

private:
    void ReadLanguage();
    bool GetLanguage();
    void ReloadLanguageCSV();
    void LoadLanguageBytes();
    static std::string GetLanguageKey(const std::string& source, const std::string& table);

    // Both start as Simplified Chinese, the language of the source texts, so the two getters agree
    // until one value is changed.
    ELanguageType curLanguage = ELanguageType::ZH_Hans;
    ELanguageType defaultLanguage = ELanguageType::ZH_Hans;
    std::map<std::string, std::string> language_dict;
};

class LanguageHelper {
public:
    // Looks the source text up under the table name "text"; texts of other tables go through
    // GetLanguageValue directly.
    static std::string GetText(const std::string& key) {
        return LanguageManager::Instance().GetLanguageValue(key, "text");
    }
};

class TextLanguage : public engine::Behaviour {
public:
    int32_t key = 0;
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Text> _text;
};

class UITextLanguageTool : public engine::Behaviour {
public:
    int32_t id = 0;
    engine::Ref<engine::Text> Text;
    ELanguageType imageLanguage = ELanguageType::ZH_Hans;
    void Start() override;
    void SetLanguageText();
    void VisitFields(engine::FieldVisitor& v) override;
};

class ImageLanguage : public engine::Behaviour {
public:
    std::string imageName;
    // The resources path of the picture for the current language.
    std::string SpritePath() const;
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Image> image;
};

class UIFontLanguageTool : public engine::Behaviour {
public:
    ELanguageType fontLanguage = ELanguageType::ZH_Hans;
    void Update() override;
    void ReplaceFont();

private:
    // Static, so every UIFontLanguageTool component shares one font and one id; changing them in
    // one component changes them for all.
    static inline std::shared_ptr<engine::Font> font;
    static inline int32_t fontID = 0;
};

class UIImageFontLanguageTool : public engine::Behaviour {
public:
    ELanguageType fontImageLanguage = ELanguageType::ZH_Hans;
    void Update() override;
    void ReplaceImageFont();
};

class UIImageLanguageTool : public engine::Behaviour {
public:
    ELanguageType imageLanguage = ELanguageType::ZH_Hans;
    void Update() override;
    void ReplaceSprite();
};
