// no guard
struct Bare {};
