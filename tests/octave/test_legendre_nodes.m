% legendre_nodes from the build tree, beside the legendre_table module its
% tests use: its own tests (which the package's `pkg test` also runs).
1;
[passed, total] = test('legendre_nodes', 'quiet', stdout);
assert(total > 0 && passed == total, 'legendre_nodes: %d of %d tests passed', passed, total);
disp('legendre_nodes: ok');
