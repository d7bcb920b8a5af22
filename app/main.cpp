// Entry point of the exercise.
int main() { return 0; }
