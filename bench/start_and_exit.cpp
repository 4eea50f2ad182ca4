// Starts and exits: what any process costs before it does any work.
int main() { return 0; }
