# Front door: make (build), make test, make test-sanitize, make demo, make bench.
BUILD_DIR    ?= build
SANITIZE_DIR ?= build-sanitize
TSAN_DIR     ?= build-tsan
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)
# What examples/demo.sh runs, and the config beside it: all that `make demo`
# builds. A program added to the demo is added here.
DEMO_TARGETS ?= seqkin flowdump flowtrace flowset fastaset suite_config

.PHONY: all configure build test test-sanitize test-tsan demo bench install clean

all: build

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Stops before building when the configure step found no GoogleTest.
NEED_GTEST = if [ -e $(1)/tests-need-googletest ]; then \
	  echo "make: the tests need GoogleTest, which CMake did not find: install it (apt-get install libgtest-dev) and run again." >&2; exit 1; fi

test: configure
	@$(call NEED_GTEST,$(BUILD_DIR))
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Long-lived objects live until exit by design, so leak reports at exit are
# noise; every other finding stops the test that caused it.
test-sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	@$(call NEED_GTEST,$(SANITIZE_DIR))
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The tests that run threads, under ThreadSanitizer: the thread family, the
# pooled handles and chord caches, and seqkin's join finders and
# edit-distance pool (its tests run the seqkin binary with -cpu above 1).
# Only these targets are built; any race report fails the run.
TSAN_TESTS = test_core_ThreadTest test_core_ThreadMutexTest test_core_ThreadQueueTest test_core_threadstaticTest \
             test_core_PtrTest test_core_ChordCacheTest test_core_ChordCountersTest test_core_ChordNodeTest \
             test_seqkin_SeqkinSingleLinkTest test_seqkin_SeqkinCompleteLinkTest test_seqkin_SeqkinIdenticalClassesTest
test-tsan:
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON
	@$(call NEED_GTEST,$(TSAN_DIR))
	cmake --build $(TSAN_DIR) -j $(JOBS) --target seqkin $(TSAN_TESTS)
	set -e; for t in $(TSAN_TESTS); do TSAN_OPTIONS=halt_on_error=1 $(TSAN_DIR)/bin/$$t --gtest_brief=1; done

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

demo: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(DEMO_TARGETS)
	sh examples/demo.sh $(BUILD_DIR)

bench: build
	sh bench/run.sh $(BUILD_DIR)

install: build
	cmake --install $(BUILD_DIR) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR)
