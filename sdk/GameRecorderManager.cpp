/*
 * Creates the recorder entry on first use and deletes it on an engine reset, so the next call
 * starts with a fresh base back end.
 */
#include "sdk/GameRecorderManager.h"

#include "engine/Runtime.h"

GameRecorderManager& GameRecorderManager::Instance() {
    static GameRecorderManager* instance = nullptr;
    static const bool hooked = (engine::Runtime::AddResetHook([] {
                                    delete instance;
                                    instance = nullptr;
                                }),
                                true);
    (void)hooked;
    if (!instance) instance = new GameRecorderManager();
    return *instance;
}
