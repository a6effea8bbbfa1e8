#pragma once
// A keyed cache of packaged resources (the base of the farm game's factories): each path
// is loaded once; a path that gave nothing keeps giving nothing without a new load.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/assets/Resources.h"

namespace Factory {

template <typename T>
class IBaseResourceFactory {
public:
    virtual ~IBaseResourceFactory() = default;
    virtual std::shared_ptr<T> GetSingeResources(const std::string& resourcePath) = 0;
};

template <typename T>
class BaseResourceFactory : public IBaseResourceFactory<T> {
public:
    std::shared_ptr<T> GetSingeResources(const std::string& resourcePath) override {
        auto it = factoryDic.find(resourcePath);
        if (it != factoryDic.end()) {
            if (it->second) return it->second;
            engine::Log::Error("字典中key：" + resourcePath + " 的value值为空");
        } else {
            auto loaded = engine::Resources::Load<T>(resourcePath);
            factoryDic.emplace(resourcePath, loaded);
            if (loaded) return loaded;
        }
        engine::Log::Error(resourcePath + "的资源获取失败，失败路径：");
        return nullptr;
    }

protected:
    std::unordered_map<std::string, std::shared_ptr<T>> factoryDic;
};

}  // namespace Factory
