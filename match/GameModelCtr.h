#pragma once
// The object set of a match mode: a template whose component lists the mode's model
// templates. The game state reads `objects` from the template itself.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "match/GameType.h"

class GameModelCtr : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::SceneObject>> objects;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("objects", objects); }

    // The object-set template of a mode; `pvpModelType` is the PVP level's model_type
    // (0 when the room has no level).
    static std::string TemplatePath(GameType mode, int pvpModelType);
};
