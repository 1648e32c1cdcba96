// Ports for the servers and peers a test starts. Each test process owns whole blocks of
// ports outside the kernel's ephemeral range (where outgoing connections take their local
// ports) and away from the server's default ports, so tests run side by side under ctest -j.
//
// A block of kTestPortBlock ports starts at kTestPortBase + k * kTestPortBlock (blocks that
// touch the ephemeral range or the server's default ports are never used). A process
// owns it while it holds bound the abstract unix socket "\0hbtest-ports-<first port>",
// zero-padded to the whole sun_path (what Node's listen({path}) binds); the kernel frees
// that name when the process ends, however it ends. Programs in any language (the browser
// tests) take blocks the same way.
#pragma once

constexpr int kTestPortBase = 20000;
constexpr int kTestPortBlock = 64;

// The first of `count` consecutive ports (1 to kTestPortBlock) that no other test process
// has, each free for TCP and UDP on every address when handed out. Ports are never handed
// out twice in one process. Fails the test (and returns 0) when every block is taken.
int TestPorts(int count = 1);
