#pragma once
// A picture that breaks: crack lines radiate from a pixel of the sprite on the object, the
// regions between them become pieces of their own (each with a collider shaped like it and
// a 2D body, so they fall away), and the object itself is destroyed. The pieces' container
// goes 1 s later.
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {
class Sprite;
class Transform;
}  // namespace engine

// An integer pixel position: `i` the row, `j` the column; from floats the nearest integers,
// halves to the even neighbour.
struct Pos {
    int i = 0, j = 0;
    Pos() = default;
    Pos(int row, int column) : i(row), j(column) {}
    Pos(float row, float column);
};

class Split : public engine::Behaviour {
public:
    int radiateNum = 6;
    int changeAngle = 15;
    std::vector<engine::Color> color;
    int w = 0, h = 0;
    // Where the container of the pieces goes (the HUD's crack layer); the object's parent
    // when unset.
    engine::Ref<engine::Transform> piecesParent;

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;

    // Cuts the sprite from the pixel (column center_j, row center_i) and destroys this
    // object. A centre outside the picture, or a picture whose pixels were not cached, cuts
    // nothing: the object is destroyed all the same. The container of the pieces, or none.
    engine::SceneObject* CreateSprites(int center_j, int center_i);
    void SetIcon(std::shared_ptr<engine::Sprite> sprite);

    // The regions between the crack lines (pixel indices, column + row * w) of at least
    // `minPixels` pixels each, in the order they are found; the crack lines themselves
    // belong to none.
    std::vector<std::vector<int>> Regions(int center_j, int center_i, int minPixels) const;

private:
    bool cached_ = false;
};

// Destroys its object 1 s after it starts (ObjYanChiDestroy, on a timer).
class YanChiDestroy : public engine::Behaviour {
public:
    void Start() override;
    void ObjYanChiDestroy();
};
