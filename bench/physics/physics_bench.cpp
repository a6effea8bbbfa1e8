// Cost of one fixed step with 200 convex-hull bodies piled on a walled table (the real
// stage's worst case), of 1,000 pick raycasts into that pile, and of spawning a table's
// objects (scene objects with a convex mesh collider and a rigid body) and stepping once,
// beside the same spawn done with plain Bullet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/World.h"
#include "support/Ratio.h"

#include <LinearMath/btConvexHullComputer.h>

using namespace engine::physics;

namespace {

// Seconds per step, 50 steps to the second; the 150 settling steps below depend on it for their 3
// s.
constexpr float kDt = 0.02f;
// Used both as a layer number and as a bit position: the raycasts pass 1u << 19 as their mask, so
// it must stay below 32.
constexpr int kTableLayer = 19;

btTransform At(float x, float y, float z) { return btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)); }

// A lumpy ball of 42 points, the size of a table object.
std::vector<btVector3> FoodPoints(std::mt19937& rng) {
    // Stretching varies each axis by up to 30%, so the half-width in x and z lies between 0.35 and
    // 0.65 and the half-height between 0.28 and 0.52. The caller's generator is advanced, so the
    // seed and the number of earlier calls decide which shape comes out.
    std::uniform_real_distribution<float> stretch(0.7f, 1.3f);
    const btVector3 axes(0.5f * stretch(rng), 0.4f * stretch(rng), 0.5f * stretch(rng));
    std::vector<btVector3> points;
    for (int ring = 0; ring <= 5; ++ring) {
        const float theta = static_cast<float>(M_PI) * static_cast<float>(ring) / 5.0f;
        // At the two poles the radius is zero and ten points would coincide, so one is enough: 1 +
        // 4 * 10 + 1 = 42. Ring 1, for example, sits at 36 degrees, at 0.81 of the half-height and
        // 0.59 of the half-width.
        const int count = (ring == 0 || ring == 5) ? 1 : 10;
        for (int k = 0; k < count; ++k) {
            const float phi = 2.0f * static_cast<float>(M_PI) * static_cast<float>(k) / static_cast<float>(count);
            points.emplace_back(std::sin(theta) * std::cos(phi) * axes.x(), std::cos(theta) * axes.y(),
                                std::sin(theta) * std::sin(phi) * axes.z());
        }
    }
    return points;
}

// The settled pile shared by the step and raycast benchmarks. Each builds its own before its loop,
// so building and settling are never timed. The body pointers come from the world and are not
// deleted here, so they must not be used after it is gone.
struct Table {
    World world;
    std::vector<Body*> bodies;
    Table() {
        // No body is attached to these colliders, unlike the hulls below, so they stay where they
        // are put. The floor's top is at y = 0, and the side walls' inner faces meet its edges at
        // x = -7 and 7.
        auto wall = [&](btVector3 size, btVector3 at) {
            ColliderProxy* c = world.CreateCollider(ShapeDesc::Box(size));
            c->SetPose(At(at.x(), at.y(), at.z()));
        };
        wall({14, 1, 18}, {0, -0.5f, 0});   // floor
        wall({1, 8, 18}, {-7.5f, 4, 0});    // left
        wall({1, 8, 18}, {7.5f, 4, 0});     // right
        wall({14, 8, 1}, {0, 4, 9.5f});     // upper
        wall({14, 8, 1}, {0, 4, -9.5f});    // lower
        // BM_FixedStep200TableObjects uses the same seed, count and start points, so both
        // benchmarks drop the same 200 shapes. Change them together or the two step times stop
        // being comparable.
        std::mt19937 rng(7);
        for (int i = 0; i < 200; ++i) {
            Body* body = world.CreateBody();
            ColliderProxy* c = world.CreateCollider(ShapeDesc::Hull(FoodPoints(rng)));
            c->SetLayer(kTableLayer);
            world.Attach(c, body);
            bodies.push_back(body);
            // Four layers of 10 by 5. Body 137, for example, is in column 7, row 3, layer 2, and
            // starts at (2, 3.4, 1.8).
            body->SetPose(At(-5.0f + static_cast<float>(i % 10), 1.0f + 1.2f * static_cast<float>(i / 50),
                             -6.0f + 1.3f * static_cast<float>((i / 10) % 5) * 2.0f));
        }
        // Let the pile form for 3 s.
        for (int i = 0; i < 150; ++i) world.Step(kDt);
    }
    // Sleeping bodies make a step cheaper, so this count is needed to judge the step time beside
    // it.
    int Awake() const {
        int n = 0;
        for (const Body* b : bodies) n += b->IsSleeping() ? 0 : 1;
        return n;
    }
};

// Nothing disturbs the pile during the loop, so bodies may fall asleep as it runs. The awake
// counter shows the state after the last step only, not an average.
void BM_FixedStep200HullBodies(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        table.world.Step(kDt);
        benchmark::DoNotOptimize(table.world.Events().size());
    }
    state.counters["bodies"] = static_cast<double>(table.world.BodyCount());
    state.counters["awake"] = table.Awake();
}
BENCHMARK(BM_FixedStep200HullBodies)->Unit(benchmark::kMillisecond);

void BM_1000Raycasts(benchmark::State& state) {
    Table table;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-6, 6), z(-8, 8);
    std::vector<std::pair<btVector3, btVector3>> rays;
    for (int i = 0; i < 1000; ++i) {
        // All rays leave one point above and behind the table and aim at random spots on the floor
        // plane. The direction is the plain difference, not a unit vector: a target at the centre
        // gives (0, -14, 10).
        const btVector3 eye(0, 14, -10);
        const btVector3 target(x(rng), 0, z(rng));
        rays.emplace_back(eye, target - eye);
    }
    int hits = 0;
    for (auto _ : state) {
        // The world is not stepped here, so every iteration casts the same rays into the same
        // pile. The mask limits the cast to the layer given to the hulls.
        for (const auto& [from, dir] : rays) hits += table.world.Raycast(from, dir, 1000, 1u << kTableLayer) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    // Hits add up over all iterations, hence the division by both: 3,500 hits in 5 iterations give
    // 3500 / 5000 = 0.7.
    state.counters["hit_ratio"] = static_cast<double>(hits) / (1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_1000Raycasts)->Unit(benchmark::kMillisecond);

// The same pile as scene objects with a convex mesh collider and a rigid body each: the
// step as the match pays for it, transform sync and write-back included.
void BM_FixedStep200TableObjects(benchmark::State& state) {
    // The scene is shared by the whole process, so it is reset before building and again at the
    // end, to keep one benchmark's objects out of the next one's steps.
    engine::Runtime::Reset();
    auto wall = [](engine::Vector3 size, engine::Vector3 at) {
        engine::SceneObject* o = engine::SceneObject::Create("Wall");
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize(size);
    };
    wall({14, 1, 18}, {0, -0.5f, 0});
    wall({1, 8, 18}, {-7.5f, 4, 0});
    wall({1, 8, 18}, {7.5f, 4, 0});
    wall({14, 8, 1}, {0, 4, 9.5f});
    wall({14, 8, 1}, {0, 4, -9.5f});
    std::mt19937 rng(7);
    std::vector<engine::RigidBody*> bodies;
    for (int i = 0; i < 200; ++i) {
        engine::SceneObject* o = engine::SceneObject::Create("Food");
        o->SetLayer(kTableLayer);
        o->transform()->SetPosition({-5.0f + static_cast<float>(i % 10), 1.0f + 1.2f * static_cast<float>(i / 50),
                                     -6.0f + 2.6f * static_cast<float>((i / 10) % 5)});
        std::vector<engine::Vector3> vertices;
        for (const btVector3& p : FoodPoints(rng)) vertices.emplace_back(p.x(), p.y(), p.z());
        o->AddComponent<engine::MeshCollider>()->SetVertices(std::move(vertices));
        bodies.push_back(o->AddComponent<engine::RigidBody>());
    }
    for (int i = 0; i < 150; ++i) engine::Physics::Simulate(kDt);
    int step = 0;
    for (auto _ : state) {
        // Every tenth step pushes one body, a different one each time, so the pile keeps being
        // disturbed. Step 10 pushes bodies[1], step 20 bodies[2], and step 2000 wraps round to
        // bodies[0]. BM_FixedStep200HullBodies has no such push, which matters when comparing the
        // two.
        if (++step % 10 == 0) bodies[static_cast<size_t>(step / 10) % bodies.size()]->AddForce({300, 600, 300});
        engine::Physics::Simulate(kDt);
    }
    engine::Runtime::Reset();
}
BENCHMARK(BM_FixedStep200TableObjects)->Unit(benchmark::kMillisecond);

// ---- spawning -----------------------------------------------------------------------------

// Where the i-th spawned object starts: layers of 10 x 10, a hand's breadth apart.
btVector3 SpawnPoint(int i) {
    // Object 137 starts at (3.1, 2.2, -2.1). The spacing is no less than the largest hull, under
    // 1.3 wide and 1.04 high, so neighbours don't start inside each other. 200 objects make two
    // layers, 800 make eight.
    return btVector3(-6.0f + 1.3f * static_cast<float>(i % 10), 1.0f + 1.2f * static_cast<float>(i / 100),
                     -6.0f + 1.3f * static_cast<float>((i / 10) % 10));
}

// Times the first step apart, as a counter beside the whole (milliseconds per spawn).
struct StepClock {
    double total = 0;
    template <typename Fn>
    void Time(Fn&& step) {
        // The clock runs inside the benchmark's timed part, so the step counts in the whole time
        // as well as in first_step_ms.
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    void Report(benchmark::State& state) const {
        // Call after the loop, when the iteration count is final. A total of 60 ms over 12
        // iterations reports 5; with no iterations it reports 0 instead of dividing by zero.
        state.counters["first_step_ms"] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    }
};

// The fixed seed gives both ways of spawning the same hulls, and the first 200 of 800 equal the
// set of 200. Making them before the loop keeps point generation out of the time.
std::vector<std::vector<btVector3>> SpawnHulls(int count) {
    std::mt19937 rng(11);
    std::vector<std::vector<btVector3>> hulls;
    for (int i = 0; i < count; ++i) hulls.push_back(FoodPoints(rng));
    return hulls;
}

// The game's way: a scene object per table object, its convex mesh collider and rigid
// body added, then the physics step of the next fixed frame.
void SpawnObjects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto hulls = SpawnHulls(count);
    StepClock clock;
    for (auto _ : state) {
        // Clearing the last iteration's objects and laying the floor are not part of a spawn, so
        // they happen with the clock stopped.
        state.PauseTiming();
        engine::Runtime::Reset();
        engine::SceneObject* floor = engine::SceneObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
        // One step with the floor alone, so that the measured step is not also the first one with
        // the floor in it. The Bullet version does the same.
        engine::Physics::Simulate(kDt);
        state.ResumeTiming();

        for (int i = 0; i < count; ++i) {
            engine::SceneObject* o = engine::SceneObject::Create("Food");
            o->SetLayer(kTableLayer);
            const btVector3 at = SpawnPoint(i);
            o->transform()->SetPosition({at.x(), at.y(), at.z()});
            std::vector<engine::Vector3> vertices;
            vertices.reserve(hulls[static_cast<size_t>(i)].size());
            // The conversion to the engine's vector type is inside the timed part, a small cost
            // that the Bullet side doesn't have.
            for (const btVector3& p : hulls[static_cast<size_t>(i)]) vertices.emplace_back(p.x(), p.y(), p.z());
            o->AddComponent<engine::MeshCollider>()->SetVertices(std::move(vertices));
            o->AddComponent<engine::RigidBody>();
        }
        clock.Time([] { engine::Physics::Simulate(kDt); });
    }
    clock.Report(state);
    engine::Runtime::Reset();
}

// Plain Bullet: the same hulls (computed and shrunk by the margin as the engine does), one
// rigid body each added at its pose, one step.
void SpawnPlainBullet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto hulls = SpawnHulls(count);
    StepClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        // The world keeps pointers to these four, so it is declared after them and destroyed
        // before them.
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet takes half extents, so this matches the 40 x 1 x 40 floor of SpawnObjects.
        btBoxShape floorShape(btVector3(20, 0.5f, 20));
        btCollisionObject floor;
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(At(0, -0.5f, 0));
        world.addCollisionObject(&floor);
        // With zero as the maximum of substeps, Bullet advances exactly once by the time given,
        // with no carry-over between calls. One call is therefore one step, like one Simulate.
        world.stepSimulation(kDt, 0, kDt);
        std::vector<std::unique_ptr<btConvexHullShape>> shapes;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        state.ResumeTiming();

        for (int i = 0; i < count; ++i) {
            const auto& points = hulls[static_cast<size_t>(i)];
            btConvexHullComputer hull;
            // Moves the faces inwards by 0.02, or less for a very thin hull, and returns the
            // distance used. That distance becomes the margin below, which brings the shape back
            // to about its full size. The stride is that of btVector3 because its points hold a
            // fourth, unused number.
            const float shrunk = hull.compute(&points[0].x(), sizeof(btVector3), static_cast<int>(points.size()), 0.02f, 0.25f);
            auto shape = std::make_unique<btConvexHullShape>();
            // Passing false skips updating the bounding box for each point. recalcLocalAabb must
            // then run once, after the margin is set and before calculateLocalInertia, which works
            // from that box.
            for (int k = 0; k < hull.vertices.size(); ++k) shape->addPoint(hull.vertices[k], false);
            shape->setMargin(std::max(shrunk, 0.001f));
            shape->recalcLocalAabb();
            btVector3 inertia(0, 0, 0);
            shape->calculateLocalInertia(1.0f, inertia);
            const btVector3 at = SpawnPoint(i);
            // With no motion state given, the body takes its pose from m_startWorldTransform,
            // which must be set before the body is built.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape.get(), inertia);
            info.m_startWorldTransform = At(at.x(), at.y(), at.z());
            auto body = std::make_unique<btRigidBody>(info);
            world.addRigidBody(body.get());
            // The world holds only plain pointers, so the vectors keep shape and body alive for
            // the step. Moving the owners doesn't move the objects themselves.
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
        clock.Time([&] { world.stepSimulation(kDt, 0, kDt); });

        state.PauseTiming();
        // Bodies leave the world before they are freed, since it still points at them, and are
        // freed before the shapes they refer to. The clock is stopped because SpawnObjects doesn't
        // time its clearing either.
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
        bodies.clear();
        shapes.clear();
        state.ResumeTiming();
    }
    clock.Report(state);
}

void BM_Spawn200Objects(benchmark::State& state) { SpawnObjects(state); }
void BM_Spawn200PlainBullet(benchmark::State& state) { SpawnPlainBullet(state); }
void BM_Spawn800Objects(benchmark::State& state) { SpawnObjects(state); }
void BM_Spawn800PlainBullet(benchmark::State& state) { SpawnPlainBullet(state); }
// The count comes from Arg, not from the name. It is also appended to the reported name, as in
// "BM_Spawn200Objects/200", which is the form main has to use.
BENCHMARK(BM_Spawn200Objects)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spawn200PlainBullet)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spawn800Objects)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spawn800PlainBullet)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Spawning through the engine may take up to 1.2 times plain Bullet's time for 200 objects and
    // 1.3 times for 800. The step and raycast benchmarks have no baseline here.
    return bench::RunWithRatios(argc, argv,
                                {{"BM_Spawn200Objects/200", "BM_Spawn200PlainBullet/200", 1.2},
                                 {"BM_Spawn800Objects/800", "BM_Spawn800PlainBullet/800", 1.3}});
}
