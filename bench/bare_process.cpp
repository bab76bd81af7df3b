// The floor of cli_bench: a console program that ends at once, built like ours (static
// runtime, same manifest), so that the difference is what a command itself costs.
int wmain() {
    return 0;
}
