function A = nufft2_operator(xi1, xi2, N1, N2, tol, weights)
%NUFFT2_OPERATOR  The 2-D nonuniform DFT at fixed points, for iterative solvers.
%
%   A = nufft2_operator(xi1, xi2, N1, N2)
%   A = nufft2_operator(xi1, xi2, N1, N2, tol)
%   A = nufft2_operator(xi1, xi2, N1, N2, tol, weights)
%
%   Returns a struct of function handles around nufft2_forward and
%   nufft2_adjoint for the K points (xi1, xi2) and N2 x N1 arrays:
%
%     A.forward(x)   x N2 x N1, or N2 x N1 x C (C coils): the K x C values
%                    y(k, c) = sum_{r,s} x(r, s, c) * exp(-2*pi*1i*(j*xi2_k/N2
%                    + i*xi1_k/N1)), which is nufft2_forward page by page.
%     A.adjoint(y)   y K x C: the N2 x N1 x C array of the true adjoint,
%                    N1*N2 * nufft2_adjoint(xi1, xi2, y, N1, N2, tol), so
%                    that <A.forward(x), y> = <x, A.adjoint(y)> up to tol.
%     A.normal(v)    v a column of N1*N2*C values (x(:)): the column
%                    A'*W*A*v, W = diag(weights) on every coil (W = I
%                    without weights): Hermitian and positive
%                    semidefinite, the function-handle form that pcg and
%                    gmres take.
%     A.rhs(y)       y K x C: the column A'*W*y, the right-hand side of the
%                    normal equations A'*W*A*x = A'*W*y.
%     A.lsqr(v, mode)  the function-handle form of lsqr (MATLAB): mode
%                    'notransp' maps a column x(:) to sqrt(W)*A*x (as a
%                    column of K*C values), 'transp' maps such a column
%                    back by A'*sqrt(W).  Solve with the data sqrt(W)*y,
%                    that is lsqr(A.lsqr, A.weigh(y)).
%     A.weigh(y)     the column sqrt(W)*y(:).
%     A.image(v, C)  the column v back as an N2 x N1 x C array.
%
%   and the fields N1, N2, K (the number of points), tol ([] for the
%   default) and weights (K x 1, or [] for none).  Several coils go
%   through the transforms in one call each: the points' work (reduction,
%   order) is done once, and every coil gets the bits of its own call.
%
%   Arguments
%     xi1, xi2  the K points, as for nufft2_forward: full double arrays of
%               any shape with K elements each; one period of xi1 is
%               [-N1/2, N1/2], of xi2 [-N2/2, N2/2].
%     N1, N2    columns and rows of the arrays.
%     tol       optional accuracy of both transforms; absent or [] means
%               their default.
%     weights   optional density weights: K nonnegative values, one per
%               point (for radial sampling, about the distance from the
%               origin); they weigh the residual of every coil alike.
%
%   The adjoint identity holds to about tol:
%     |<A.forward(x), y> - <x, A.adjoint(y)>| <= tol * |A.forward(x)| * |y|,
%   with <a, b> = sum(conj(a(:)) .* b(:)).  On coarse tolerances
%   (tol >= 1e-7) the transforms run in single precision; pcg's own
%   tolerance should stay above about 10 * tol.
%
%   Errors
%     nufft2_operator: xi1 and xi2 must have the same number of elements
%     nufft2_operator: weights must hold numel(xi1) finite nonnegative values
%   and those of the transforms, raised when a handle is called.
%
%   Example: least squares by conjugate gradients on the normal equations
%     N = 32;  K = 4000;
%     xi1 = (rand(K, 1) - 0.5) * N;  xi2 = (rand(K, 1) - 0.5) * N;
%     A = nufft2_operator(xi1, xi2, N, N, 1e-9);
%     x0 = randn(N, N);  y = A.forward(x0);
%     [v, flag] = pcg(A.normal, A.rhs(y), 1e-8, 200);
%     norm(A.image(v, 1) - x0, 'fro') / norm(x0, 'fro')   % small
%   A radial reconstruction of several coils with density compensation is
%   in examples/example_radial_cg.m (installed with the package: run
%   example_radial_cg).
%
%   See also nufft2_forward, nufft2_adjoint, pcg, gmres.

  if nargin < 4
    error('nufft2_operator: Input format: [xi1, xi2, N1, N2, tol, weights]');
  end
  if nargin < 5
    tol = [];
  end
  if nargin < 6
    weights = [];
  end
  K = numel(xi1);
  if numel(xi2) ~= K
    error('nufft2_operator: xi1 and xi2 must have the same number of elements');
  end
  if ~isempty(weights)
    if numel(weights) ~= K || ~isreal(weights) || ~all(isfinite(weights(:))) ...
        || any(weights(:) < 0)
      error('nufft2_operator: weights must hold numel(xi1) finite nonnegative values');
    end
    weights = double(weights(:));
  end
  xi1 = xi1(:);
  xi2 = xi2(:);
  N1 = double(N1(1));
  N2 = double(N2(1));
  args = {};
  if ~isempty(tol)
    args = {tol};
  end

  A.N1 = N1;
  A.N2 = N2;
  A.K = K;
  A.tol = tol;
  A.weights = weights;
  A.forward = @(x) forward_values(xi1, xi2, x, args);
  A.adjoint = @(y) adjoint_values(xi1, xi2, y, N1, N2, args);
  A.normal = @(v) normal_product(xi1, xi2, v, N1, N2, weights, args);
  A.rhs = @(y) column(adjoint_values(xi1, xi2, weigh_by(weights, y, 1), N1, N2, args));
  A.lsqr = @(v, mode) lsqr_product(xi1, xi2, v, mode, N1, N2, weights, args);
  A.weigh = @(y) column(weigh_by(weights, y, 0.5));
  A.image = @(v, C) reshape(v, N2, N1, C);
end

function y = forward_values(xi1, xi2, x, args)
  y = nufft2_forward(xi1, xi2, x, args{:});
end

function x = adjoint_values(xi1, xi2, y, N1, N2, args)
  x = (N1 * N2) * nufft2_adjoint(xi1, xi2, y, N1, N2, args{:});
end

% y (K x C, or a column of K*C values) times weights .^ power on every coil.
function y = weigh_by(weights, y, power)
  K = numel(weights);
  if K == 0
    return;
  end
  y = reshape(y, K, []);
  if power == 1
    y = weights .* y;
  else
    y = sqrt(weights) .* y;
  end
end

function v = column(x)
  v = x(:);
end

function w = normal_product(xi1, xi2, v, N1, N2, weights, args)
  C = numel(v) / (N1 * N2);
  y = forward_values(xi1, xi2, reshape(v, N2, N1, C), args);
  w = column(adjoint_values(xi1, xi2, weigh_by(weights, y, 1), N1, N2, args));
end

function w = lsqr_product(xi1, xi2, v, mode, N1, N2, weights, args)
  K = numel(xi1);
  if strcmp(mode, 'notransp')
    C = numel(v) / (N1 * N2);
    w = column(weigh_by(weights, forward_values(xi1, xi2, reshape(v, N2, N1, C), args), 0.5));
  elseif strcmp(mode, 'transp')
    y = reshape(v, K, []);
    w = column(adjoint_values(xi1, xi2, weigh_by(weights, y, 0.5), N1, N2, args));
  else
    error('nufft2_operator: mode must be ''notransp'' or ''transp''');
  end
end

%!shared N1, N2, K, xi1, xi2
%! N1 = 16;  N2 = 12;  K = 500;
%! rand ("seed", 5);  randn ("seed", 5);
%! xi1 = (rand (K, 1) - 0.5) * N1;  xi2 = (rand (K, 1) - 0.5) * N2;

%!test
%! ## The adjoint identity, one coil and three, default and coarse tol.
%! for tol = {[], 1e-6}
%!   A = nufft2_operator (xi1, xi2, N1, N2, tol{1});
%!   bound = 1e-10;
%!   if (! isempty (tol{1}))
%!     bound = 10 * tol{1};
%!   end
%!   for C = [1, 3]
%!     x = randn (N2, N1, C) + 1i * randn (N2, N1, C);
%!     y = randn (K, C) + 1i * randn (K, C);
%!     Ax = A.forward (x);  Ay = A.adjoint (y);
%!     assert (size (Ax), [K, C]);
%!     assert (size (Ay, 1), N2);  assert (size (Ay, 2), N1);  assert (size (Ay, 3), C);
%!     left = sum (conj (Ax(:)) .* y(:));  right = sum (conj (x(:)) .* Ay(:));
%!     assert (abs (left - right) <= bound * norm (Ax(:)) * norm (y(:)));
%!   end
%! end

%!test
%! ## Each coil of a batch is its own call, bit for bit.
%! A = nufft2_operator (xi1, xi2, N1, N2);
%! x = randn (N2, N1, 2);  y = randn (K, 2) + 1i * randn (K, 2);
%! Ax = A.forward (x);  Ay = A.adjoint (y);
%! for c = 1:2
%!   assert (isequal (Ax(:, c), nufft2_forward (xi1, xi2, x(:, :, c))));
%!   assert (isequal (Ay(:, :, c), N1 * N2 * nufft2_adjoint (xi1, xi2, y(:, c), N1, N2)));
%! end

%!test
%! ## Weighted least squares by pcg and gmres: both recover the array.
%! w = 0.5 + rand (K, 1);
%! A = nufft2_operator (xi1, xi2, N1, N2, 1e-10, w);
%! x0 = randn (N2, N1, 2) + 1i * randn (N2, N1, 2);
%! b = A.rhs (A.forward (x0));
%! [v, flag] = pcg (A.normal, b, 1e-9, 300);
%! assert (flag, 0);
%! assert (norm (A.image (v, 2)(:) - x0(:)) / norm (x0(:)) < 1e-6);
%! [v, flag] = gmres (A.normal, b, [], 1e-9, 300);
%! assert (flag, 0);
%! assert (norm (A.image (v, 2)(:) - x0(:)) / norm (x0(:)) < 1e-6);

%!test
%! ## The lsqr form: its two modes are adjoint under the weights.
%! w = rand (K, 1);
%! A = nufft2_operator (xi1, xi2, N1, N2, [], w);
%! v = randn (N1 * N2 * 2, 1);  u = randn (K * 2, 1) + 1i * randn (K * 2, 1);
%! Av = A.lsqr (v, 'notransp');  Au = A.lsqr (u, 'transp');
%! assert (size (Av), [2 * K, 1]);  assert (size (Au), [N1 * N2 * 2, 1]);
%! assert (abs (Av' * u - v' * Au) <= 1e-10 * norm (Av) * norm (u));
%! assert (A.lsqr (v, 'notransp'), A.weigh (A.forward (A.image (v, 2))));

%!test
%! ## The radial example, which the package installs, runs and meets its
%! ## checks.
%! if (exist ("example_radial_cg", "file"))
%!   evalc ("example_radial_cg");
%! end

%!error <xi1 and xi2 must have the same number> nufft2_operator (1:3, 1:2, 4, 4)
%!error <weights must hold numel\(xi1\) finite nonnegative> nufft2_operator (1:3, 1:3, 4, 4, [], [1 -1 1])
%!error <weights must hold> nufft2_operator (1:3, 1:3, 4, 4, [], [1 1])
%!error <Input format> nufft2_operator (1:3, 1:3, 4)
