% Batches in the real host: K x C samples to nufft2_adjoint give N2 x N1 x C,
% N2 x N1 x C arrays to nufft2_forward give K x C, and every page or column
% is bit for bit the single call on it alone, for C = 1, 2, 3, 8, real and
% complex data, both precision paths (each column choosing its own: one
% far beyond float range goes the double path).  The host's FFT runs on one
% thread, so that its bits do not depend on the machine's load.
1;
fftw('threads', 1);
rand('seed', 18); randn('seed', 18);
N1 = 16;  N2 = 12;  K = 250;
x1 = [(rand(K, 1) - 0.5) * 2 * N1; -N1/2; N1/2];
x2 = [(rand(K, 1) - 0.5) * 2 * N2; N2/2; -N2/2];
K = numel(x1);
warning('off', 'gaussgrid:singlePrecisionAccuracy');

% C, real data?, tol ([]: default), scale of each column.
cases = {1, false, [], 1;
         2, true, [], [1 1];
         3, false, 1e-6, [1 1e70 1];
         3, true, 1e-6, [1 1 1];
         8, false, 1e-9, ones(1, 8);
         8, true, 1e-6, [1 1e-3 1e70 1 1e3 1 0 1]};
for n = 1:rows(cases)
  [C, isreal_data, tol, scale] = cases{n, :};
  d = randn(K, C);  f = randn(N2, N1, C);
  if ! isreal_data
    d = d + 1i * randn(K, C);  f = f + 1i * randn(N2, N1, C);
  end
  d = d .* scale;  f = f .* reshape(scale, 1, 1, C);
  targs = {};
  if ! isempty(tol)
    targs = {tol};
  end
  F = nufft2_adjoint(x1, x2, d, N1, N2, targs{:});
  t = nufft2_forward(x1, x2, f, targs{:});
  assert(size(F, 1) == N2 && size(F, 2) == N1 && size(F, 3) == C, 'case %d: adjoint size', n);
  assert(isequal(size(t), [K, C]), 'case %d: forward size', n);
  for c = 1:C
    assert(isequal(F(:, :, c), nufft2_adjoint(x1, x2, d(:, c), N1, N2, targs{:})), ...
           'case %d: adjoint page %d differs from its single call', n, c);
    assert(isequal(t(:, c), nufft2_forward(x1, x2, f(:, :, c), targs{:})), ...
           'case %d: forward column %d differs from its single call', n, c);
  end
end

% Against the direct sums, for one batch of three.
relerr = @(a, b) max(abs(a(:) - b(:))) / max(abs(b(:)));
d = randn(K, 3) + 1i * randn(K, 3);
f = randn(N2, N1, 3) + 1i * randn(N2, N1, 3);
F = nufft2_adjoint(x1, x2, d, N1, N2);
t = nufft2_forward(x1, x2, f);
for c = 1:3
  assert(relerr(F(:, :, c), direct_adjoint(x1, x2, d(:, c), N1, N2)) < 1e-10);
  assert(relerr(t(:, c), direct_forward(x1, x2, f(:, :, c))) < 1e-10);
end

% Shapes: a row of K samples stays one column; one point with 1 x 3
% samples is a batch of three; the size message for counts that fit
% neither; more dimensions refused.
assert(isequal(nufft2_adjoint(x1, x2, d(:, 1).', N1, N2), nufft2_adjoint(x1, x2, d(:, 1), N1, N2)));
G = nufft2_adjoint(0.5, -1, [1 2 3], N1, N2);
assert(isequal(size(G), [N2, N1, 3]));
assert(isequal(G(:, :, 2), nufft2_adjoint(0.5, -1, 2, N1, N2)));
expect_error(@() nufft2_adjoint(x1, x2, d(1:end-1, :), N1, N2), 'Inconsistent size of positions and data');
expect_error(@() nufft2_adjoint(x1, x2, reshape(d(:, 1:2), K, 1, 2), N1, N2), ...
             'data must be a vector of numel(xi1) samples or a numel(xi1) x C matrix of C columns; it has 3 dimensions');
expect_error(@() nufft2_forward(x1, x2, ones(N2, N1, 2, 2)), ...
             'data must be an N2 x N1 array or an N2 x N1 x C stack of C of them; it has 4 dimensions');
disp('batches: ok');
