// Keeps the game library a valid archive while its folders fill in.
namespace shoreline { int gameAnchor = 0; }
