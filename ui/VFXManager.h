#pragma once
// The effect pool: visual-effect objects placed by asset id and removed when their lifetime
// (milliseconds, counted down once per physics step) ends. A type with a limit keeps at
// most that many instances and hands them out in turn; a type limited to one is extended
// instead of restarted while it lives.
#include <map>
#include <vector>

#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class VFXManager : public KStore::Singleton<VFXManager> {
public:
    engine::SceneObject* InstantiateVFX(engine::Vector3 _position, engine::Quaternion _rotation,
                                        engine::Transform* _parent, int _asset_id, float _scale, int _limitNum = -1,
                                        float _lifeTime = 0, bool ignoreIfExist = false);
    void ForceDestroyVFX(engine::SceneObject* go);
    void DoUpdate(float _delta_time);
    void DoDestory();

    int defaultMaxNum = 5;

private:
    struct Entry {
        engine::Ref<engine::SceneObject> go;
        int id = 0;  // the object's instance id, kept after it died
    };
    engine::SceneObject* GetVFX(int assetId, int _limitNum);
    engine::SceneObject* GetFromPool(int assetId);
    int MaxNum(int assetID) const;

    std::map<int, std::vector<Entry>> m_vfxPools;
    std::map<int, int> m_indexDic;
    std::map<int, int> maxNumPerType;
    std::vector<Entry> m_autoDestroyVfxs;
    std::map<int, float> m_go2DestroyTime;  // by instance id
    std::map<int, int> m_go2ID;             // by instance id
};
