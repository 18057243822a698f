% nufft2_operator from the build tree: its own tests (which the package's
% `pkg test` also runs), the normal-equation handle Hermitian and positive
% semidefinite under density weights for several coils, and a data size
% that does not fit the points reported by the transform when the handle
% is called.
1;
[passed, total] = test('nufft2_operator', 'quiet', stdout);
assert(total > 0 && passed == total, 'nufft2_operator: %d of %d tests passed', passed, total);

rand('seed', 3); randn('seed', 3);
N1 = 12;  N2 = 10;  K = 300;  C = 3;
xi1 = (rand(K, 1) - 0.5) * N1;  xi2 = (rand(K, 1) - 0.5) * N2;
A = nufft2_operator(xi1, xi2, N1, N2, [], rand(K, 1));
u = randn(N1 * N2 * C, 1) + 1i * randn(N1 * N2 * C, 1);
v = randn(N1 * N2 * C, 1) + 1i * randn(N1 * N2 * C, 1);
Nu = A.normal(u);  Nv = A.normal(v);
assert(isequal(size(Nu), size(u)));
assert(abs(u' * Nv - (Nu' * v)) <= 1e-10 * norm(Nu) * norm(v));
assert(real(u' * Nu) >= 0 && abs(imag(u' * Nu)) <= 1e-10 * norm(Nu) * norm(u));
% Coils are independent: the normal product of a stack is that of its pages.
page = N1 * N2;
B = nufft2_operator(xi1, xi2, N1, N2, [], A.weights);
for c = 1:C
  assert(isequal(Nu((c-1)*page+1:c*page), B.normal(u((c-1)*page+1:c*page))));
end
expect_error(@() A.adjoint(ones(K + 1, 2)), 'Inconsistent size of positions and data');
disp('operator: ok');
