% nufft2_forward in the real host: accuracy against the direct sum, the
% adjoint identity, point order, argument forms and the error messages.
1;
function e = relerr(a, b)
  e = max(abs(a(:) - b(:))) / max(abs(b(:)));
end

rand('seed', 5); randn('seed', 5);
% N1, N2, K, periods, tol ([] = default), bound
cases = {8, 8, 200, 1, [], 1e-10;
         6, 6, 200, 4, [], 1e-10;
         16, 12, 300, 3, [], 1e-10;
         30, 40, 300, 1, 1e-9, 1e-9;
         8, 8, 200, 1, 1e-7, 5e-6;
         16, 12, 200, 2, 1e-5, 1e-5;
         15, 9, 100, 1, [], 1e-10;     % odd sizes
         3, 2, 50, 2, [], 1e-10};      % data smaller than the window
for n = 1:rows(cases)
  [N1, N2, K, periods, tol, bound] = cases{n, :};
  x1 = [(rand(K, 1) - 0.5) * N1 * periods; -N1/2; N1/2; N1/2];
  x2 = [(rand(K, 1) - 0.5) * N2 * periods; N2/2; -N2/2; 0];
  f = randn(N2, N1) + 1i * randn(N2, N1);
  if isempty(tol)
    t = nufft2_forward(x1, x2, f);
  else
    t = nufft2_forward(x1, x2, f, tol);
  end
  assert(size(t), [K + 3, 1]);
  err = relerr(t, direct_forward(x1, x2, f));
  assert(err < bound, 'case %d: error %g above %g', n, err, bound);
end

% Adjoint identity: sum conj(d) .* t = N1 N2 sum conj(F) .* f.
N1 = 12; N2 = 10; K = 120;
x1 = (rand(K, 1) - 0.5) * 2 * N1;  x2 = (rand(K, 1) - 0.5) * 2 * N2;
f = randn(N2, N1) + 1i * randn(N2, N1);  d = randn(K, 1) + 1i * randn(K, 1);
lhs = sum(conj(d) .* nufft2_forward(x1, x2, f));
F = nufft2_adjoint(x1, x2, d, N1, N2);
rhs = N1 * N2 * sum(conj(F(:)) .* f(:));
assert(abs(lhs - rhs) / abs(rhs) < 1e-10);

% Points in any shape give one column in element order; permuting the
% points permutes the values bit for bit; the top of a period is its bottom.
t = nufft2_forward(x1, x2, f);
assert(isequal(nufft2_forward(reshape(x1, 10, 12), x2', f), t));
p = randperm(K);
assert(isequal(nufft2_forward(x1(p), x2(p), f), t(p)));
assert(isequal(nufft2_forward([N1/2; -N1/2], [0.3; 0.3], f, 1e-5), ...
               nufft2_forward([-N1/2; -N1/2], [0.3; 0.3], f, 1e-5)));
% Real data, an empty tol.
g = randn(N2, N1);
assert(relerr(nufft2_forward(x1, x2, g, []), direct_forward(x1, x2, g)) < 1e-10);

% No points: an empty column, also with empty data.
assert(size(nufft2_forward([], [], f)), [0, 1]);
assert(size(nufft2_forward([], [], [])), [0, 1]);

% Messages and bad inputs.
expect_error(@() nufft2_forward(1, 2), 'Input format: [xi1, xi2, data]');
expect_error(@() nufft2_forward(1:10, 1:9, f), 'Inconsistent size of positions and data');
assert(size(nufft2_forward(1:10, 1:10, ones(3, 5))), [10, 1]);
bad = {{1, 2, f, 0}, 'tol must be';
       {1, 2, f, 10}, 'tol must be';
       {1, 2, f, NaN}, 'tol must be';
       {NaN, 2, f}, 'xi1 must contain only finite';
       {1, -Inf, f}, 'xi2 must contain only finite';
       {uint8(1), 2, f}, 'xi1 must be a full';
       {1, 2, sparse(f)}, 'data must be a full';
       {1, 2, int8(ones(2))}, 'data must be a full';
       {1, 2, []}, 'data must have at least one row and one column';
       {1, 2, zeros(0, 4)}, 'data must have at least one row and one column'};
for n = 1:rows(bad)
  args = bad{n, 1};
  expect_error(@() nufft2_forward(args{:}), bad{n, 2});
end

% Still computing correctly after the errors.
assert(isequal(nufft2_forward(x1, x2, f), t));
disp('test_forward: all checks passed');
