/*
 * Moves images between a hidden and an active set for each kind, and turns the number handed out
 * into income. GetItem takes a hidden image or makes one and counts it; PushItem hides it again
 * without lowering the count. The sets hold bare pointers, so live_ is asked whether an image
 * still exists before it is touched.
 */
#include "farm/ImgObjManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"

ENGINE_REGISTER_COMPONENT(ImgObjManager);

ImgObjManager::ImgObjManager() {
    // Each kind's price is the cost constant whose name holds the kind's name.
    for (CollectionType kind : Const::AllCollectionTypes()) {
        std::string name = Const::Name(kind);
        for (const auto& [constant, value] : Const::CollectionCost::Constants())
            if (constant.find(name) != std::string::npos) {
                // The first match wins. A kind with no match gets no entry, and FlushCurrentIncome
                // then adds nothing for it.
                _collectionCost[kind] = value;
                break;
            }
    }
}

void ImgObjManager::VisitFields(engine::FieldVisitor& v) { v.Field("imgPrefab", imgPrefab); }

engine::Image* ImgObjManager::MakeImage() {
    engine::Image* img = imgPrefab ? engine::Instantiate(imgPrefab.get(), transform()) : nullptr;
    if (img) live_[img] = img;
    return img;
}

engine::Image* ImgObjManager::GetItem(CollectionType kind) {
    engine::Image* img = nullptr;
    auto hidden = _inactiveImg.find(kind);
    if (hidden == _inactiveImg.end()) {
        // Creates the empty hidden set, without which PushItem would refuse this kind.
        _inactiveImg[kind];
        img = MakeImage();
    } else {
        // Images destroyed with their scene are dropped, never handed out.
        while (!hidden->second.empty() && !img) {
            // Serves only as a key until live_ confirms it, since the image behind it may be gone.
            engine::Image* candidate = *hidden->second.begin();
            hidden->second.erase(hidden->second.begin());
            auto it = live_.find(candidate);
            if (it != live_.end() && it->second) img = candidate;
            else live_.erase(candidate);
        }
        if (!img) img = MakeImage();
    }
    if (!img) {
        engine::Log::Error("实例获取失败");
        return nullptr;
    }
    _activeImg[kind].insert(img);
    img->sceneObject()->SetActive(true);
    auto counted = std::find_if(_collectionNum.begin(), _collectionNum.end(), [kind](auto& e) { return e.first == kind; });
    if (counted == _collectionNum.end()) _collectionNum.emplace_back(kind, 1);
    else ++counted->second;
    return img;
}

void ImgObjManager::PushItem(CollectionType kind, engine::Image* image) {
    auto hidden = _inactiveImg.find(kind);
    if (hidden == _inactiveImg.end()) {
        engine::Log::Error("_inactiveImg is not contain key");
        return;
    }
    auto it = live_.find(image);
    bool alive = it != live_.end() && it->second;
    // A destroyed image is not touched, but it still leaves the active set below; only a living
    // one goes back to the hidden set.
    if (alive) image->sceneObject()->SetActive(false);
    auto active = _activeImg.find(kind);
    if (active == _activeImg.end()) {
        engine::Log::Error(std::string("_activeImg或者_inactiveImg中未被创建，key值为:") + Const::Name(kind));
        return;
    }
    active->second.erase(image);
    if (alive) hidden->second.insert(image);
}

int ImgObjManager::GetActiveItemCount() const {
    int n = 0;
    // An image destroyed while active is counted until PushItem is called for it.
    for (const auto& [kind, set] : _activeImg) n += static_cast<int>(set.size());
    return n;
}

void ImgObjManager::ResetColletionNum() {
    // Entries are zeroed, not removed, so the kinds keep their order.
    for (auto& e : _collectionNum) e.second = 0;
}

void ImgObjManager::FlushCurrentIncome() {
    // The counts stay as they are, so call ResetColletionNum before the next flush. Three items at
    // a price of 10 add 30, and a second flush without the reset adds 30 more.
    for (const auto& [kind, count] : _collectionNum)
        if (auto price = _collectionCost.find(kind); price != _collectionCost.end()) incomeMoney += price->second * count;
}

int ImgObjManager::GetAndResetIncome() {
    int income = incomeMoney;
    incomeMoney = 0;
    return income;
}
