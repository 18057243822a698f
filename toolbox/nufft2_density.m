function [w, change] = nufft2_density(xi1, xi2, N1, N2, iterations, tol)
%NUFFT2_DENSITY  Density compensation weights for nonuniform points.
%
%   w = nufft2_density(xi1, xi2, N1, N2)
%   w = nufft2_density(xi1, xi2, N1, N2, iterations)
%   w = nufft2_density(xi1, xi2, N1, N2, iterations, tol)
%   [w, change] = nufft2_density(...)
%
%   Returns K nonnegative weights, one per point (a K x 1 column, K =
%   numel(xi1)), that even out the density of the points (xi1, xi2) for
%   the transforms of N2 x N1 arrays: w_k is about the area of the
%   frequency plane that point k stands for, in units of the grid's
%   frequency spacing (so sum(w) is about the area the points cover:
%   pi*R^2 for a disk of radius R, N1*N2 for the whole period).  With
%   A = nufft2_operator(xi1, xi2, N1, N2, tol, w), A.rhs(y) / (N1*N2) is
%   then the density-compensated gridding reconstruction from the values
%   y, and A.normal the weighted normal operator for pcg.  On a radial
%   trajectory of P spokes through the centre with points dr apart, the
%   exact weights are the ramp w = pi*|k|*dr/P.
%
%   The iteration (Pipe and Menon's): w_0 = 1 and
%     w_(i+1) = w_i ./ |A H A' w_i|,
%   where (A H A' w)_k = sum_j w_j G(xi_k - xi_j) is the weights' density
%   seen through a Gaussian kernel G of unit integral and standard
%   deviation s/sqrt(2*pi) = 0.80 grid unit (s = 2), periodic like the
%   transforms.  It is computed with the transform pair,
%     nufft2_forward(xi1, xi2, h .* nufft2_adjoint(xi1, xi2, w, N1, N2, tol), tol)
%   with the image-space factor h = exp(-pi*s^2*((i/N1)^2 + (j/N2)^2)) at
%   the frequencies i, j of the N2 x N1 array: one adjoint and one forward
%   call per iteration, nothing else.
%     Why a kernel and not the bare pair A A' (h = 1): its kernel is the
%   Dirichlet kernel of the N2 x N1 array, which changes sign and decays
%   slowly, and the iteration then diverges (measured on 64 x 64 with 96
%   golden-angle spokes: relative change 0.17 after 2 iterations, 1.1
%   after 5, 22 after 20).  Why not the Toeplitz form of nufft2_operator:
%   it applies A'A, a convolution of N2 x N1 arrays in image space; the
%   iteration needs A A' at the K points, which is no convolution on a
%   grid, so each iteration costs its two gridding calls (measured here:
%   1.1 s for the default 20 iterations at K = 204800, N1 = N2 = 256,
%   default tol, one thread).
%
%   Convergence, measured (change(i) = norm(w_i - w_(i-1)) / norm(w_i),
%   the second output): on 400 golden-angle spokes of 512 points, N = 256,
%   change = 2.6, 0.050, 0.034, 0.026, 0.021, ... 0.010 at iteration 10,
%   0.0045 at 20; it keeps falling slowly without settling, and what the
%   iterations do differs by region.  On 201 uniform spokes of 256 points
%   (N = 128, R = 64 the spokes' radius), against the ramp:
%     iterations                    3      5      10     20     40
%     ratio, 3 <= |k| <= R - 8  0.984  0.982  0.976  0.939  0.863
%                               1.017  1.017  1.023  1.058  1.132
%     ratio, 3 <= |k| <= R - 3  0.984  0.982  0.943  0.859  0.765
%                               1.017  1.017  1.037  1.119  1.339
%     innermost ring, |k| = 1/4  1.88   1.68   1.50   1.40   1.34
%     outermost point, largest   2.20   2.52   2.94   3.30   3.56
%     gridding error (below)     0.19   0.15   0.10   0.075  0.059
%   Near the centre the spokes' points are closer than the kernel
%   resolves: the weights there converge slowly, and until they have, the
%   innermost ring holds weight that belongs to the next rings (their sum
%   over |k| < 4 is right to 4e-4).  An image sees that as a faint halo
%   over the whole field: the gridding reconstruction
%   A.rhs(A.forward(x)) / (N1*N2) of a smooth Gaussian x (10 pixels wide)
%   is off by the last row in the 2-norm, against 0.020 with the exact
%   ramp.  At the outer edge the kernel reaches past the last samples: the
%   outermost point of each spoke gains weight with every iteration, its
%   neighbours lose it, and this pattern creeps inwards.  The default of
%   20 iterations weighs the two; where the exact weights are known
%   (uniform radial: the ramp), they are better still, and a trajectory
%   with irregular gaps (golden angles) is where these weights pay.
%   Points within a kernel width of the period's edge (|xi1| near N1/2)
%   see the points on the other side, as the transforms do.
%
%   Arguments
%     xi1, xi2    the K points, as for nufft2_forward: full real double or
%                 single arrays of any shape with K elements each, finite;
%                 one period of xi1 is [-N1/2, N1/2], of xi2 [-N2/2, N2/2].
%     N1, N2      columns and rows of the arrays the weights are for:
%                 whole numbers of at least 1.
%     iterations  optional, a whole number of at least 1; absent or []
%                 means 20.
%     tol         optional accuracy of the transforms, 1e-20 <= tol < 1;
%                 absent or [] means 1e-4 (the weights need a few digits;
%                 the transforms then take their single-precision path).
%   Every weight is positive: w_0 is, and each step divides by an absolute
%   value (floored at realmin).  No points (K = 0) give a 0 x 1 column.
%
%   Errors, each with the identifier gaussgrid:nufft2_density:<kind>,
%   raised before any transform runs:
%     missingArgument  Input format: [xi1, xi2, N1, N2, iterations, tol]
%     badType          xi1 must be a full (non-sparse) double or single
%                        array (got a m x n c array)    (xi2 alike)
%                      N1 must be a real numeric scalar (got ...)
%                        (N2, iterations, tol alike)
%     complexArgument  xi1 must be real, but it is complex; ... (xi2 alike)
%     notFinite        xi1 must contain only finite values (xi2 alike)
%     sizeMismatch     xi1 and xi2 must have the same number of elements
%     badSize          N1 must be a whole number of at least 1 (got v)
%                        (N2 alike)
%     badCount         iterations must be a whole number of at least 1
%     badTol           tol must be a finite number with 1e-20 <= tol < 1
%   and those of the transforms (too large a grid, memory).
%
%   Example: radial sampling, density-weighted reconstruction
%     N = 64;  P = 101;  r = ((0:2*N-1) - N + 0.5) / 2;   % |r| < N/2
%     a = (0:P-1) * pi / P;
%     xi1 = r(:) * cos(a);  xi2 = r(:) * sin(a);
%     w = nufft2_density(xi1, xi2, N, N);
%     ramp = pi * abs(r(:)) * 0.5 / P;                      % the analytic weights
%     median(w(1:2*N) ./ ramp)                               % about 1
%     A = nufft2_operator(xi1, xi2, N, N, [], w);
%   The weights of a radial and a spiral trajectory against the ramp are
%   drawn in docs/density.png (scripts/density_figure.m).
%
%   See also nufft2_operator, nufft2_adjoint, nufft2_forward.

  if nargin < 4
    fail('missingArgument', 'Input format: [xi1, xi2, N1, N2, iterations, tol]');
  end
  check_points(xi1, 'xi1');
  check_points(xi2, 'xi2');
  K = numel(xi1);
  if numel(xi2) ~= K
    fail('sizeMismatch', 'xi1 and xi2 must have the same number of elements (%d and %d)', ...
         K, numel(xi2));
  end
  N1 = check_whole(N1, 'N1', 1, 'badSize');
  N2 = check_whole(N2, 'N2', 1, 'badSize');
  if nargin < 5 || isempty(iterations)
    iterations = 20;
  else
    iterations = check_whole(iterations, 'iterations', 1, 'badCount');
  end
  if nargin < 6 || isempty(tol)
    tol = 1e-4;
  else
    check_scalar(tol, 'tol');
    if ~(tol >= 1e-20 && tol < 1)
      fail('badTol', 'tol must be a finite number with 1e-20 <= tol < 1 (got %g)', tol);
    end
    tol = double(tol);
  end

  w = ones(K, 1);
  change = zeros(iterations, 1);
  if K == 0
    return;
  end
  xi1 = xi1(:);
  xi2 = xi2(:);
  h = window(N1, N2);
  for i = 1:iterations
    d = nufft2_forward(xi1, xi2, h .* nufft2_adjoint(xi1, xi2, w, N1, N2, tol), tol);
    next = w ./ max(abs(real(d)), realmin);
    change(i) = norm(next - w) / norm(next);
    w = next;
  end
end

% The image-space factor of the kernel: H(kappa) = sum over the N2 x N1
% frequencies of h e^(-2 pi i ...) / (N1 N2) approximates the Gaussian
% exp(-pi |kappa|^2 / s^2) / s^2 of unit integral (kappa in grid units of
% each axis), whose standard deviation s / sqrt(2 pi) is about one grid
% unit.  For an even size the unpaired first row or column (frequency
% -N/2) is left out, so that h is even and H real.
function h = window(N1, N2)
  s = 2;
  c1 = ((0:N1-1) - floor(N1 / 2)) / N1;
  c2 = ((0:N2-1)' - floor(N2 / 2)) / N2;
  h = exp(-pi * s^2 * c2.^2) * exp(-pi * s^2 * c1.^2);
  if mod(N1, 2) == 0
    h(:, 1) = 0;
  end
  if mod(N2, 2) == 0
    h(1, :) = 0;
  end
end

function check_points(xi, name)
  if ~isnumeric(xi) || issparse(xi) || ~(isa(xi, 'double') || isa(xi, 'single'))
    fail('badType', '%s must be a full (non-sparse) double or single array (got a %s %s array)', ...
         name, size_text(xi), class(xi));
  end
  if ~isreal(xi)
    fail('complexArgument', ['%s must be real, but it is complex; pass real(k), imag(k) ', ...
                             'as xi1, xi2 for positions stored as k = xi1 + 1i*xi2'], name);
  end
  if ~all(isfinite(xi(:)))
    fail('notFinite', '%s must contain only finite values', name);
  end
end

function check_scalar(v, name)
  if ~(isnumeric(v) || islogical(v)) || ~isscalar(v) || ~isreal(v) || issparse(v)
    fail('badType', '%s must be a real numeric scalar (got a %s %s array)', ...
         name, size_text(v), class(v));
  end
end

function v = check_whole(v, name, least, kind)
  check_scalar(v, name);
  v = double(v);
  if ~isfinite(v) || v ~= fix(v) || v < least
    fail(kind, '%s must be a whole number of at least %d (got %g)', name, least, v);
  end
end

function fail(kind, varargin)
  error(['gaussgrid:nufft2_density:' kind], ['nufft2_density: ' varargin{1}], varargin{2:end});
end

function s = size_text(a)
  s = sprintf('%d x ', size(a));
  s = s(1:end-3);
end

%!shared N, R, P, xi1, xi2, ramp, radius
%! ## Uniform radial: P spokes through the centre, points 0.5 apart.
%! N = 64;  R = 32;  P = 101;
%! r = ((0:4*R-1) - 2*R + 0.5) / 2;
%! a = (0:P-1) * pi / P;
%! xi1 = r(:) * cos (a);  xi2 = r(:) * sin (a);
%! ramp = repmat (pi * abs (r(:)) * 0.5 / P, P, 1);
%! radius = repmat (abs (r(:)), P, 1);

%!test
%! ## Against the analytic ramp, away from the centre and the outer edge
%! ## (measured 0.94 to 1.06); positive everywhere; the total is the disk's
%! ## area.
%! [w, change] = nufft2_density (xi1, xi2, N, N);
%! assert (size (w), [numel(xi1), 1]);
%! assert (size (change), [20, 1]);
%! assert (all (w > 0));
%! inside = radius >= 3 & radius <= R - 8;
%! ratio = w(inside) ./ ramp(inside);
%! assert (all (abs (ratio - 1) < 0.08));
%! assert (abs (median (ratio) - 1) < 0.01);
%! assert (abs (sum (w) / (pi * R^2) - 1) < 0.06);
%! assert (change(end) < 0.02 && change(end) < change(2) / 5);

%!test
%! ## Odd and unequal sizes, single points, a smaller disk: the same ramp;
%! ## iterations and tol are honoured; no points give no weights.
%! w = nufft2_density (single (xi1 * 0.7), single (xi2 * 0.7), 49, 64, 5, 1e-3);
%! inside = radius >= 3 / 0.7 & radius <= R - 3 / 0.7;
%! assert (all (abs (w(inside) ./ (0.49 * ramp(inside)) - 1) < 0.05));
%! assert (size (nufft2_density (zeros (0, 1), zeros (0, 1), 8, 8)), [0, 1]);
%! [~, change] = nufft2_density (xi1(1:9), xi2(1:9), 8, 8, 3);
%! assert (numel (change), 3);

%!test
%! ## Refusals, each with its identifier, before any transform runs.
%! cases = {
%!   {1},                               'missingArgument'
%!   {{1}, 1, 8, 8},                    'badType'
%!   {int8(1), 1, 8, 8},                'badType'
%!   {sparse(1), 1, 8, 8},              'badType'
%!   {1, 1i, 8, 8},                     'complexArgument'
%!   {[1 NaN], [1 1], 8, 8},            'notFinite'
%!   {[1 Inf], [1 1], 8, 8},            'notFinite'
%!   {1:3, 1:2, 8, 8},                  'sizeMismatch'
%!   {1, 1, 0, 8},                      'badSize'
%!   {1, 1, 8, 7.5},                    'badSize'
%!   {1, 1, 8, NaN},                    'badSize'
%!   {1, 1, [8 8], 8},                  'badType'
%!   {1, 1, 8, 8, 0},                   'badCount'
%!   {1, 1, 8, 8, 2.5},                 'badCount'
%!   {1, 1, 8, 8, 'a'},                 'badType'
%!   {1, 1, 8, 8, 3, 0},                'badTol'
%!   {1, 1, 8, 8, 3, 1},                'badTol'
%!   {1, 1, 8, 8, 3, NaN},              'badTol'
%!   {1, 1, 8, 8, 3, [1e-3 1e-3]},      'badType'
%! };
%! for c = 1:rows (cases)
%!   try
%!     nufft2_density (cases{c, 1}{:});
%!     error ('case %d: no error', c);
%!   catch err
%!     assert (err.identifier, ['gaussgrid:nufft2_density:' cases{c, 2}]);
%!     assert (strncmp (err.message, 'nufft2_density: ', 16));
%!   end
%! end
