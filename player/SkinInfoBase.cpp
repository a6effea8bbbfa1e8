/*
 * Wires a dish's own button to its skin: a click looks up the row of skinId and hands the name,
 * with the dish's transform and offsets, to the main menu through SkinLinks.
 */
#include "player/SkinInfoBase.h"

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/ui/Selectable.h"
#include "tables/CSVTables.h"

ENGINE_REGISTER_COMPONENT(SkinInfoBase);
ENGINE_REGISTER_COMPONENT(MySkinCtr);

SkinLinks& SkinLinks::Get() {
    static SkinLinks links;
    // The static initializer adds the reset hook a single time, however often Get is called; the
    // hook puts the unconnected defaults back.
    static const bool once = (engine::Runtime::AddResetHook([] { links = SkinLinks{}; }), true);
    (void)once;
    return links;
}

void SkinInfoBase::Awake() {
    skinBtn = GetComponent<engine::Button>();
    if (!skinBtn) return;
    skinBtn->onClick.Add([ref = engine::Ref<SkinInfoBase>(this)] {
        if (ref) ref->ShowInfo();
    });
}

void SkinInfoBase::ShowInfo() {
    // A missing row is logged by the table lookup itself.
    auto row = CSVSkin::GetSkin(skinId);
    if (!row) return;
    engine::Log::Info("皮肤名字为：" + row->skinName());
    SkinLinks::Get().setSkinInfo(transform(), row->skinName(), deviation, rotation);
}

void SkinInfoBase::VisitFields(engine::FieldVisitor& v) {
    v.Field("skinId", skinId);
    v.Field("deviation", deviation);
    v.Field("rotation", rotation);
}
