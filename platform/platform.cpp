// Stand-ins for the phone platform: native bridge, publisher SDK, local notifications.
namespace platform { int anchor = 0; }
