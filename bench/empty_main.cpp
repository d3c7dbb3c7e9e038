// An empty program, built and linked as talwnd is: the cost of starting a
// process of this build, which the small-log benchmark settings compare with.

int main() {}
