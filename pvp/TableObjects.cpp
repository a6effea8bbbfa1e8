/*
 * Shows the province ranking as rows of dishes while borrowing real table objects only for rows on
 * screen. FillTables writes each reply entry into the TableShell of its rank, which stores the
 * values. Each shell tests in Update whether it overlaps the screen: on entering it requests a
 * TableCtr from TableObjectManager, on leaving it gives it back. RefreshRoutine copies the stored
 * values to the table and is started both when a table arrives and when new data does, so either
 * may come first.
 */
#include "pvp/TableObjects.h"

#include <algorithm>

#include "core/AssetManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "player/PlayeData.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(SkinDisplayCtr);
ENGINE_REGISTER_COMPONENT(TableCtr);
ENGINE_REGISTER_COMPONENT(TableShell);
ENGINE_REGISTER_COMPONENT(TablePanelCtr);

namespace {

void SetText(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}
void ShowObject(engine::Component* c, bool shown) {
    if (c) c->sceneObject()->SetActive(shown);
}
engine::Text* TextOf(engine::Transform* t) { return t ? t->sceneObject()->GetComponent<engine::Text>() : nullptr; }

constexpr int kStarterSkin = 20001;

}  // namespace

// ---- one dish ----------------------------------------------------------------------------

std::string SkinDisplayCtr::DishCount(int count) { return std::to_string(std::clamp(count, 0, 99999)) + "菜"; }

void SkinDisplayCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("ranking", ranking);
    v.Field("skinNum", skinNum);
    v.Field("skinName", skinName);
    v.Field("skinImage", skinImage);
}

void SkinDisplayCtr::Awake() { SetText(ranking.get(), sceneObject()->name()); }

void SkinDisplayCtr::Show(int count, const std::string& name, const std::string& skinImagePath) {
    SetText(skinNum.get(), DishCount(count));
    SetText(skinName.get(), name);
    ShowObject(skinImage.get(), false);
    // Stored before the request, because a cached sprite is delivered before GetSkinSprite returns
    // and would fail the path check below.
    curPath = skinImagePath;
    engine::Ref<SkinDisplayCtr> self(this);
    // An older picture that arrives after a newer request is dropped.
    TableObjectManager::Instance().GetSkinSprite(skinImagePath, [self, skinImagePath](std::shared_ptr<engine::Sprite> s) {
        SkinDisplayCtr* me = self.get();
        if (!me || !s || me->curPath != skinImagePath || !me->skinImage) return;
        me->skinImage->SetSprite(s);
        ShowObject(me->skinImage.get(), true);
    });
}

// ---- the table visual --------------------------------------------------------------------

void TableCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("skinDisplayCtrs", skinDisplayCtrs);
    v.Field("rankImg1", rankImg1);
    v.Field("rankImg2", rankImg2);
    v.Field("rankImg3", rankImg3);
    v.Field("rankImgN", rankImgN);
    v.Field("rankNum", rankNum);
    v.Field("playerNum", playerNum);
    v.Field("camp", camp);
    v.Field("myAddSkin", myAddSkin);
}

void TableCtr::SetTableTitle(int rank, const std::string& passCount, const std::string& province) {
    // Ranks 1 to 3 have their own badge; any other rank, 4 for example, shows the general one and
    // its number.
    const bool medal = rank >= 1 && rank <= 3;
    ShowObject(rankImg1.get(), rank == 1);
    ShowObject(rankImg2.get(), rank == 2);
    ShowObject(rankImg3.get(), rank == 3);
    ShowObject(rankImgN.get(), !medal);
    if (!medal) SetText(rankNum.get(), std::to_string(rank));
    SetText(playerNum.get(), passCount + "菜");
    SetText(camp.get(), province);
}

// Fills the extra display for a dish that has no slot on the table. The children of myAddSkin are
// found by position: 0 holds the picture, 1 the texts for count and rank, 2 the name, so
// reordering them in the template breaks this.
void TableCtr::SetMyAddSkin(const std::string& skinImagePath, int count, int rank, const std::string& name) {
    if (!myAddSkin) return;
    engine::Transform* box = myAddSkin->transform();
    skinPath = skinImagePath;
    engine::Ref<TableCtr> self(this);
    TableObjectManager::Instance().GetSkinSprite(skinImagePath, [self, skinImagePath](std::shared_ptr<engine::Sprite> s) {
        TableCtr* me = self.get();
        if (!me || !s || me->skinPath != skinImagePath || !me->myAddSkin) return;
        if (engine::Transform* first = me->myAddSkin->transform()->GetChild(0))
            if (auto* image = first->sceneObject()->GetComponent<engine::Image>()) image->SetSprite(s);
    });
    if (engine::Transform* texts = box->GetChild(1)) {
        SetText(TextOf(texts->GetChild(0)), SkinDisplayCtr::DishCount(count));
        SetText(TextOf(texts->GetChild(1)), std::to_string(rank));
    }
    SetText(TextOf(box->GetChild(2)), name);
    myAddSkin->SetActive(true);
}

// ---- the placeholder ---------------------------------------------------------------------

void TableShell::Awake() {
    SkinDisplayDatas.reserve(kSlots);
    screen = engine::Rect(0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
}

void TableShell::SetTableTitle(int rank, const std::string& passCount, const std::string& province) {
    RankNum = rank;
    PlayerNum = passCount;
    Camp = province;
}

// Grows the list with null entries up to the index, so index 3 on an empty list makes four entries
// of which only the last holds data. Negative indices are ignored.
void TableShell::SetSkinData(int index, int count, const std::string& name, const std::string& path) {
    if (index < 0) return;
    while (static_cast<int>(SkinDisplayDatas.size()) <= index) SkinDisplayDatas.push_back(nullptr);
    auto& entry = SkinDisplayDatas[static_cast<size_t>(index)];
    if (!entry) entry = std::make_shared<SkinDisplayData>();
    entry->SkinImagePath = path;
    entry->Count = count;
    entry->SkinName = name;
}

void TableShell::SetMyAddSkin(const std::string& path, int count, int rank, const std::string& name) {
    MyAddSkin = path;
    MyCount = count;
    MyRank = rank;
    MySkinName = name;
}

// Empty values have a meaning for RefreshRoutine: a slot without a name is hidden, index -1 means
// no marked slot, and an empty MyAddSkin path hides the extra display.
void TableShell::ClearForFill() {
    for (int i = 0; i < kSlots; ++i) SetSkinData(i, 0, "", "");
    MyAddSkinIndex = -1;
    SetMyAddSkin("", 0, 0, "");
}

void TableShell::Refresh() {
    // An older refresh still waiting between slots would go on writing beside the new one, so it
    // is stopped.
    if (refreshing_) StopRoutine(refreshing_);
    refreshing_ = StartRoutine(RefreshRoutine());
}

void TableShell::OnDisable() { IsVisible = false; }

void TableShell::Update() {
    auto* own = engine::RectTransform::Of(transform());
    if (!own) return;
    corners = own->GetWorldCorners();
    UIManager* ui = UIManager::Instance();
    UIRoot* root = ui ? ui->Root() : nullptr;
    engine::Camera* cam = root ? root->camera_canvas_main_front.get() : nullptr;
    auto toScreen = [cam](engine::Vector3 p) { return cam ? cam->WorldToScreenPoint(p) : p; };
    const engine::Vector3 a = toScreen(corners[0]), b = toScreen(corners[2]);
    rect = engine::Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    TableObjectManager& pool = TableObjectManager::Instance();
    if (rect.Overlaps(screen)) {
        if (IsVisible) return;
        // Set before the request, because a pooled table is delivered inside GetTableCtrAsync and
        // the callback refuses it when the row is not visible.
        IsVisible = true;
        // A table kept while the list was hidden counts again; no second one is asked for.
        if (TableImpl) return;
        engine::Ref<TableShell> self(this);
        pool.GetTableCtrAsync([self](TableCtr* table) {
            if (!table) return;
            TableShell* shell = self.get();
            // A table that comes too late, or as a second one, goes back to the pool instead of
            // being lost.
            if (!shell || !shell->IsVisible || shell->TableImpl) {
                TableObjectManager::Instance().PushTableCtr(table);
                return;
            }
            shell->TableImpl = table;
            table->transform()->SetParent(shell->transform(), false);
            table->transform()->SetLocalPosition({0, 0, 0});
            table->transform()->SetLocalScale({1, 1, 1});
            table->sceneObject()->SetActive(true);
            shell->Refresh();
        });
        return;
    }
    if (!IsVisible) return;
    IsVisible = false;
    if (TableImpl) {
        // The pool detaches and hides the table. The reference is dropped as well, so that this
        // row no longer writes to a table another row may borrow.
        pool.PushTableCtr(TableImpl.get());
        TableImpl.Reset();
    }
}

// Copies the stored values to the attached table, the title and the player's dish at once and then
// one slot per frame, which spreads the work. Without a table it ends immediately; Update starts
// it again when one arrives.
engine::Routine TableShell::RefreshRoutine() {
    TableCtr* table = TableImpl.get();
    if (!table) co_return;
    engine::Ref<TableCtr> attached(table);
    if (MyAddSkin.empty()) {
        if (table->myAddSkin) table->myAddSkin->SetActive(false);
    } else {
        table->SetMyAddSkin(MyAddSkin, MyCount, MyRank, MySkinName);
    }
    table->SetTableTitle(RankNum, PlayerNum, Camp);
    TablePanelCtr* panel = TablePanelCtr::Instance();
    // The rows share the panel's one marker. myAddOwner remembers which row placed it, so that a
    // row without the player's dish does not hide it for another.
    if (panel && panel->MyAdd) {
        engine::SceneObject* marker = panel->MyAdd.get();
        SkinDisplayCtr* slot = MyAddSkinIndex >= 0 && MyAddSkinIndex < static_cast<int>(table->skinDisplayCtrs.size())
                                   ? table->skinDisplayCtrs[static_cast<size_t>(MyAddSkinIndex)].get()
                                   : nullptr;
        if (slot) {
            // Copying the world position works whatever the parents of marker and slot are; the
            // offset of 95 and -40 is then added in the marker's local units.
            marker->transform()->SetPosition(slot->transform()->position());
            marker->SetActive(true);
            marker->transform()->SetLocalPosition(marker->transform()->localPosition() + engine::Vector3{95, -40, 0});
            panel->myAddOwner = this;
            engine::Log::Info(engine::Format("我的菜品位置: 第{0}名 第{1}格", RankNum, MyAddSkinIndex));
        } else if (panel->myAddOwner.get() == this) {
            // The player's dish is no longer placed here: the marker goes with it.
            marker->SetActive(false);
            panel->myAddOwner.Reset();
        }
    }
    for (size_t i = 0; i < table->skinDisplayCtrs.size(); ++i) {
        // Checked again after every wait: the row may have left the screen meanwhile and its table
        // may now belong to another row.
        if (!IsVisible || TableImpl.get() != attached.get() || !attached) co_return;
        SkinDisplayCtr* widget = attached->skinDisplayCtrs[i].get();
        if (!widget) continue;
        const SkinDisplayData* d = i < SkinDisplayDatas.size() ? SkinDisplayDatas[i].get() : nullptr;
        if (d && !d->SkinName.empty()) {
            widget->sceneObject()->SetActive(true);
            widget->Show(d->Count, d->SkinName, d->SkinImagePath);
        } else {
            widget->sceneObject()->SetActive(false);
        }
        co_await engine::NextFrame{};
    }
}

// ---- the list ----------------------------------------------------------------------------

void TablePanelCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("tables", tables);
    v.Field("MyAdd", MyAdd);
    v.Field("TableTemplate", TableTemplate);
}

TableShell* TablePanelCtr::GetTable(int num) const {
    if (num < 0 || num >= static_cast<int>(tables.size()) || !tables[static_cast<size_t>(num)]) return nullptr;
    return tables[static_cast<size_t>(num)]->GetComponent<TableShell>();
}

void TablePanelCtr::FillTables(const PBNS::S2CRankInfo& reply) {
    PlayeData& p = PlayeData::Instance();
    TablePanelCtr* panel = Instance();
    for (const PBNS::RankInfo& info : reply.rankinfos()) {
        const PBNS::RankInfoBase& base = info.rankinfobase();
        // Done before the range check and without needing the panel, so the rank of the player's
        // province is updated even when no table shows it.
        if (base.provinceorteamid() == p.provinceId) p.provinceRank = base.rankindex();
        // A rank outside the list names no table.
        if (base.rankindex() < 1 || base.rankindex() > kTables) continue;
        TableShell* shell = panel ? panel->GetTable(base.rankindex() - 1) : nullptr;
        if (shell) FillTable(*shell, info);
    }
}

// Places the dishes of one province in two passes: dishes with a booth of 1 to 4 are written to
// their fixed slot, then those with booth 0 take free slots in reply order. The result is stored
// in the shell and reaches the screen through Refresh.
void TablePanelCtr::FillTable(TableShell& shell, const PBNS::RankInfo& info) {
    const PlayeData& p = PlayeData::Instance();
    const PBNS::RankInfoBase& base = info.rankinfobase();
    auto region = CSVRegion::GetRegion(base.provinceorteamid());
    // Nothing of an earlier fill stays: the slots and the own-dish values start empty.
    shell.ClearForFill();
    shell.SetTableTitle(base.rankindex(), std::to_string(base.passcount()), region ? region->province() : std::string());
    const bool ownTable = base.provinceorteamid() == p.provinceId;
    auto isMine = [&](const PBNS::SkinInfo& s) {
        // The player's dish counts as such only on the table of the player's own province, and
        // only once TodayPassCountCommon is above zero.
        return ownTable && p.TodayPassCountCommon > 0 && s.id() == p.playerSkinId;
    };
    // Null stands for a dish that is left out: id 0, the starter skin, or an id without a row in
    // CSVSkin.
    auto shown = [](const PBNS::SkinInfo& s) -> std::shared_ptr<CSVSkin> {
        if (s.id() == 0 || s.id() == kStarterSkin) return nullptr;
        return CSVSkin::GetSkin(s.id());
    };
    const auto& dishes = info.skininfos();
    const int n = std::clamp(dishes.size(), 0, TableShell::kSlots);
    std::array<bool, TableShell::kSlots> taken{};
    int placed = 0, lastBooth = 0;
    for (int booth = 1; booth <= 4; ++booth) {
        for (int i = 0; i < n; ++i) {
            const PBNS::SkinInfo& s = dishes[i];
            auto row = shown(s);
            if (!row || row->skinBooth() != booth) continue;
            const int slot = booth - 1;
            taken[static_cast<size_t>(slot)] = true;
            shell.SetSkinData(slot, s.count(), row->skinName(), row->skinImage());
            if (isMine(s)) shell.MyAddSkinIndex = slot;
            ++placed;
            lastBooth = slot;
        }
    }
    // c is the next slot to try. With slots 0 and 2 taken, three dishes without a booth land on 1,
    // 3 and 4.
    int c = 0;
    for (const PBNS::SkinInfo& s : dishes) {
        auto row = shown(s);
        if (!row || row->skinBooth() != 0) continue;
        if (c <= TableShell::kSlots - 1) {
            while (c < TableShell::kSlots && taken[static_cast<size_t>(c)]) ++c;
            if (c < TableShell::kSlots) {
                if (isMine(s)) shell.MyAddSkinIndex = c;
                shell.SetSkinData(c, s.count(), row->skinName(), row->skinImage());
            }
        }
        // Not an else of the block above, because skipping taken slots can push c to kSlots within
        // the same turn. The player's dish then goes to the extra display with rank c + 1, which
        // is kSlots + 1 for the first dish that finds no slot.
        if (c >= TableShell::kSlots && isMine(s)) {
            shell.MyAddSkinIndex = -1;
            shell.SetMyAddSkin(row->skinImage(), s.count(), c + 1, row->skinName());
        }
        ++c;
        ++placed;
    }
    for (int slot = std::max(placed, lastBooth); slot < TableShell::kSlots; ++slot) shell.SetSkinData(slot, 0, "", "");
    shell.Refresh();
}

// ---- the pool ----------------------------------------------------------------------------

void TableObjectManager::GetTableCtrAsync(TableCallback callback) {
    // Tries three sources in turn: the pool, the template held by the panel, and the template
    // asset. The first two answer before this method returns, so callers must have their state
    // ready when they ask.
    while (!TablePool.empty()) {
        engine::Ref<TableCtr> top = TablePool.back();
        TablePool.pop_back();
        // A pooled table may have been destroyed meanwhile; its reference then reads as null and
        // the next one is tried.
        if (top) {
            if (callback) callback(top.get());
            return;
        }
    }
    auto copyOf = [](engine::SceneObject* tpl) -> TableCtr* {
        engine::SceneObject* made = tpl ? engine::Instantiate(tpl) : nullptr;
        return made ? made->GetComponent<TableCtr>() : nullptr;
    };
    if (TablePanelCtr* panel = TablePanelCtr::Instance(); panel && panel->TableTemplate) {
        if (callback) callback(copyOf(panel->TableTemplate.get()));
        return;
    }
    // Queued before the loading check, so requests made during a load are all served by that one
    // load.
    WaittingTablePerfabCb.push_back(std::move(callback));
    if (isLoadingTablePerfab) return;
    isLoadingTablePerfab = true;
    KStore::AssetManager::Instance().LoadAssetAsync<engine::TemplateAsset>(
        kTemplatePath,
        [copyOf](std::shared_ptr<engine::TemplateAsset> tpl) {
            TableObjectManager& self = Instance();
            if (!tpl) engine::Log::Error(std::string("桌子模板加载失败: ") + kTemplatePath);
            self.TablePerfab = tpl;
            self.isLoadingTablePerfab = false;
            // The queue is moved out and the flag cleared before anything is called, because a
            // callback may request another table and so append to the queue.
            auto waiting = std::move(self.WaittingTablePerfabCb);
            self.WaittingTablePerfabCb.clear();
            for (auto& cb : waiting)
                if (cb) cb(tpl ? copyOf(tpl->Root()) : nullptr);
        },
        KStore::AssetManager::kTemplateSuffix);
}

void TableObjectManager::PushTableCtr(TableCtr* obj) {
    if (!obj) return;
    obj->transform()->SetParent(nullptr, false);
    obj->sceneObject()->SetActive(false);
    TablePool.emplace_back(obj);
}

void TableObjectManager::GetSkinSprite(const std::string& path, SpriteCallback callback) {
    if (auto it = SkinPool.find(path); it != SkinPool.end()) {
        if (callback) callback(it->second);
        return;
    }
    AyncSpriteLoader::FromPath(path, ".png")([path, callback](std::shared_ptr<engine::Sprite> sprite) {
        // Only successful loads are cached, so a path that failed is tried again at the next
        // request.
        if (sprite) Instance().SkinPool[path] = sprite;
        if (callback) callback(sprite);
    });
}
