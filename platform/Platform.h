#pragma once
// Installs the platform stand-ins as the engine's native classes (idempotent):
//   com.kelto.bridge.KTBridgeSDK   init, sendMsgToGame, postClientLoginParame
//   com.kelto.tool.KTToolUtils     the device tools (see Device.h)
//   com.kelto.tool.KTWebView       OpenWebView
//   android.os.Vibrator            vibrate(milliseconds)
//   com.kelto.device.DeviceInfo    getIMEI, getOaid (answered later through its proxy)
//   com.kelto.pentaro.KTPentaroToolUtils  jumpToOtherApp, getSchema, backOtherApp
// and registers the reset of their scripted state with the runtime.
#include <functional>
#include <string>

namespace platform {

void Install();

// Runs `fn` on a thread of its own and waits for it: how the stand-ins deliver the
// callbacks that a phone makes from its own threads, deterministically.
void RunOnForeignThread(const std::function<void()>& fn);

// The platform's "open address" (browser or app link); the stand-in records it in
// Device().openedAddresses.
void OpenAddress(const std::string& url);

// Registered by each stand-in; run at every runtime reset.
void AddStandInReset(std::function<void()> reset);

}  // namespace platform
