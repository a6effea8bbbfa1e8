// Keeps the game library non-empty while subsystems are added folder by folder.
namespace pairtable { int game_anchor = 0; }
