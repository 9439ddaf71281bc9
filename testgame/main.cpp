// Stand-in game.
int main() { return 0; }
