function A = nufft2_operator(xi1, xi2, N1, N2, varargin)
%NUFFT2_OPERATOR  The 2-D nonuniform DFT at fixed points, for iterative solvers.
%
%   A = nufft2_operator(xi1, xi2, N1, N2)
%   A = nufft2_operator(xi1, xi2, N1, N2, tol)
%   A = nufft2_operator(xi1, xi2, N1, N2, tol, weights)
%   A = nufft2_operator(..., name, value, ...)
%
%   Returns a struct of function handles around nufft2_forward and
%   nufft2_adjoint for the K points (xi1, xi2) and N2 x N1 arrays.  The
%   options (names in any case, each at most once, after the positional
%   arguments) are
%     'tol', tol          as the fifth argument
%     'weights', w        as the sixth argument
%     'maps', S           coil sensitivities: an N2 x N1 x C array (SENSE)
%     'normal', form      'toeplitz' (the default) or 'gridding': how
%                         A.normal is computed (below)
%
%   Without maps the operator acts on C independent arrays (coils) at once:
%     A.forward(x)   x N2 x N1 x C (C >= 1), or its column x(:): the K x C
%                    values y(k, c) = sum_{r,s} x(r, s, c) * exp(-2*pi*1i*
%                    (j*xi2_k/N2 + i*xi1_k/N1)), nufft2_forward page by page.
%     A.adjoint(y)   y K x C (or its column): the N2 x N1 x C array of the
%                    true adjoint, N1*N2 * nufft2_adjoint(xi1, xi2, y, N1,
%                    N2, tol), so that <A.forward(x), y> = <x, A.adjoint(y)>
%                    up to tol.
%     A.normal(v)    v a column of N1*N2*C values (x(:)): the column
%                    A'*W*A*v, W = diag(weights) on every coil (W = I
%                    without weights), the function-handle form that pcg
%                    and gmres take.
%     A.rhs(y)       y K x C: the column A'*W*y, the right-hand side of the
%                    normal equations A'*W*A*x = A'*W*y.
%   With maps S (C coils) the unknown is one N2 x N1 image x, and coil c
%   sees S(:, :, c) .* x:
%     A.forward(x)   x N2 x N1 (or x(:)): the K x C values of the C coils.
%     A.adjoint(y)   y K x C: sum_c conj(S_c) .* (adjoint of y(:, c)), N2 x N1.
%     A.normal(v)    v a column of N1*N2 values: sum_c S_c' A' W A S_c v.
%     A.rhs(y)       the column sum_c S_c' A' W y(:, c).
%   In both cases
%     A.lsqr(v, mode)  the function-handle form of lsqr (MATLAB): mode
%                    'notransp' maps a column x(:) to sqrt(W)*A*x (as a
%                    column of K*C values), 'transp' maps such a column
%                    back by A'*sqrt(W).  Solve with the data sqrt(W)*y,
%                    that is lsqr(A.lsqr, A.weigh(y)).
%     A.weigh(y)     the column sqrt(W)*y(:).
%     A.image(v [, C])  the column v back as an N2 x N1 x C array (C = 1
%                    if absent).
%   and the fields N1, N2, K (the number of points), tol ([] for the
%   default), weights (K x 1, or [] for none), maps ([] for none), coils
%   (C of the maps, [] without) and form ('toeplitz' or 'gridding', the
%   form of A.normal).
%   Several coils go through the transforms in one call each: the points'
%   work (reduction, order) is done once, and every coil gets the bits of
%   its own call.
%
%   The normal operator
%     A'*W*A is a convolution on the N2 x N1 grid, (A'*W*A*x)(m) =
%     sum_n t(m - n) x(n), with the kernel t(d) = sum_k w_k exp(+2*pi*1i*
%     (d1*xi1_k/N1 + d2*xi2_k/N2)), |d1| < N1, |d2| < N2.  The 'toeplitz'
%     form computes t once, when the operator is made (function handles
%     hold no state that a first use could fill), by one adjoint call on
%     the doubled grid at the operator's tol,
%       t = 4*N1*N2 * nufft2_adjoint(2*xi1, 2*xi2, w, 2*N1, 2*N2, tol),
%     embeds it in a circulant of the 2*N2 x 2*N1 grid (first column c)
%     and keeps that circulant's eigenvalues as real numbers.  The real
%     part of fft2(c) is the FFT of c's Hermitian part (c(d) +
%     conj(c(-d)))/2, and since t(-d) = conj(t(d)) (the computed kernel
%     holds it to rounding), that part differs from c only in the doubled
%     grid's unpaired row and column (d2 = -N2, d1 = -N1), which no cropped
%     product reads.  Each application of A.normal is then, per coil, zero
%     padding, a 2-D FFT, the product and an inverse 2-D FFT (as FFTs
%     along the columns of the padded array and of its transpose), with no
%     gridding at all, and the operator is Hermitian to rounding
%     (|imag(x'*A.normal(x))| about 1e-17 * |x'*A.normal(x)|), so pcg's
%     check of its Hermitian part never stops it.  Cost: when the operator
%     is made, one adjoint call of K points on a 4*N2 x 4*N1 grid and one
%     FFT (0.1 to 0.25 s at N = 256, K = 2e5 to 1e6, one thread); then
%     2.5 ms per coil and application at N = 256 (one thread).  The
%     eigenvalues take 2*N1 x 2*N2 doubles (2 MB at N = 256), held by the
%     handles.  The 'gridding' form computes A.normal as the forward call,
%     the weights and the adjoint call, as A.rhs does, and makes no kernel;
%     it is Hermitian only up to the transforms' tol, and pays off for a
%     single application, or for very few points (up to about five
%     applications at K = 1e3, N = 256).
%
%   Accuracy of the two forms: relative 2-norm error of A.normal against
%   the exact sums (32 x 32 grid, 3000 uniform points, random weights;
%   median of five arrays):
%       tol              default   1e-9      1e-6
%       'toeplitz'       1.8e-12   1.0e-10   3.6e-07
%       'gridding'       8.6e-12   4.3e-10   5.8e-07
%   The Toeplitz form is a different computation: it agrees with the
%   forward-then-adjoint form to about tol, not bit for bit, and its bits
%   follow the host's FFT (its plan and threads).  A.forward, A.adjoint
%   and A.rhs call the transforms in either form and keep their bits.
%
%   Arguments
%     xi1, xi2  the K points, as for nufft2_forward: full double or single
%               real arrays of any shape with K finite elements each,
%               periodic in N1 and N2 (xi1 + N1 is the same point).
%     N1, N2    columns and rows of the arrays: positive integers.
%     tol       accuracy of the transforms and of the Toeplitz kernel,
%               1e-20 <= tol < 10; absent or [] means their default.
%     weights   density weights: K nonnegative finite values, one per
%               point (for radial sampling, about the distance from the
%               origin); they weigh the residual of every coil alike.
%     maps      N2 x N1 x C, finite, real or complex.
%
%   The adjoint identity holds to about tol:
%     |<A.forward(x), y> - <x, A.adjoint(y)>| <= tol * |A.forward(x)| * |y|,
%   with <a, b> = sum(conj(a(:)) .* b(:)).  On coarse tolerances
%   (tol >= 1e-7) the transforms run in single precision; with the
%   'gridding' form pcg's own tolerance should then stay above about
%   10 * tol, while the 'toeplitz' form takes any pcg tolerance.
%
%   Errors (identifier gaussgrid:nufft2_operator:<kind>)
%     nargin     Input format: [xi1, xi2, N1, N2, tol, weights, options]
%     positions  xi1 and xi2 must have the same number of elements; they
%                must be real, finite, full double or single arrays
%     gridSize   N1 and N2 must be positive integers
%     tol        tol must be [] or a real number with 1e-20 <= tol < 10
%     weights    weights must hold numel(xi1) finite nonnegative values
%     maps       maps must be a finite N2 x N1 x C numeric array
%     option     unknown option, option given twice, a bad 'normal' form
%     size       an argument of a handle whose size does not fit (the
%                message gives the size expected and the size received)
%     data       an argument of a handle that is not a full double or single
%                array
%     mode       A.lsqr's mode is neither 'notransp' nor 'transp'
%   The arguments of the operator are checked when it is made; the
%   handles check their own argument before any transform runs.
%
%   Example: least squares by conjugate gradients on the normal equations
%     N = 32;  K = 4000;
%     xi1 = (rand(K, 1) - 0.5) * N;  xi2 = (rand(K, 1) - 0.5) * N;
%     A = nufft2_operator(xi1, xi2, N, N, 1e-9);
%     x0 = randn(N, N);  y = A.forward(x0);
%     [v, flag] = pcg(A.normal, A.rhs(y), 1e-8, 200);
%     norm(A.image(v) - x0, 'fro') / norm(x0, 'fro')   % small
%   A radial reconstruction with coil maps and density compensation is in
%   examples/example_radial_cg.m (installed with the package: run
%   example_radial_cg).
%
%   See also nufft2_forward, nufft2_adjoint, pcg, gmres.

  if nargin < 4
    fail('nargin', 'Input format: [xi1, xi2, N1, N2, tol, weights, options]');
  end
  [tol, weights, maps, form] = read_options(varargin);

  K = numel(xi1);
  if numel(xi2) ~= K
    fail('positions', 'xi1 and xi2 must have the same number of elements');
  end
  if ~is_points(xi1) || ~is_points(xi2)
    fail('positions', 'xi1 and xi2 must be real, finite, full double or single arrays');
  end
  N1 = grid_size(N1);
  N2 = grid_size(N2);
  if ~isempty(tol)
    if ~isnumeric(tol) || ~isscalar(tol) || ~isreal(tol) || issparse(tol) ...
        || ~(tol >= 1e-20 && tol < 10)
      fail('tol', 'tol must be [] or a real number with 1e-20 <= tol < 10');
    end
    tol = double(tol);
  end
  if ~isempty(weights)
    if ~isnumeric(weights) || numel(weights) ~= K || ~isreal(weights) ...
        || issparse(weights) || ~all(isfinite(weights(:))) || any(weights(:) < 0)
      fail('weights', 'weights must hold numel(xi1) finite nonnegative values');
    end
    weights = double(weights(:));
  end
  C = [];
  if ~isempty(maps)
    expected = sprintf('maps must be a finite %d x %d x C numeric array (N2 x N1 x C)', N2, N1);
    if ~isnumeric(maps) || issparse(maps)
      fail('maps', [expected ', got ' class_text(maps)]);
    end
    if ndims(maps) > 3 || size(maps, 1) ~= N2 || size(maps, 2) ~= N1
      fail('maps', [expected ', got ' size_text(maps)]);
    end
    bad = nnz(~isfinite(maps));
    if bad
      fail('maps', sprintf('%s; %d of its values are not finite', expected, bad));
    end
    maps = double(maps);
    C = size(maps, 3);
  end

  op.xi1 = xi1(:);
  op.xi2 = xi2(:);
  op.N1 = N1;
  op.N2 = N2;
  op.K = K;
  op.args = {};
  if ~isempty(tol)
    op.args = {tol};
  end
  op.weights = weights;
  op.maps = maps;
  op.C = C;
  op.lambda = [];
  if strcmp(form, 'toeplitz')
    op.lambda = toeplitz_eigenvalues(op);
    op.rows = reversed(2 * N2, N2);
    op.cols = reversed(2 * N1, N1);
  end

  A.N1 = N1;
  A.N2 = N2;
  A.K = K;
  A.tol = tol;
  A.weights = weights;
  A.maps = maps;
  A.coils = C;
  A.form = form;
  A.forward = @(x) forward_op(op, x);
  A.adjoint = @(y) adjoint_op(op, y, 'A.adjoint', 0);
  if strcmp(form, 'toeplitz')
    A.normal = @(v) toeplitz_normal(op, v);
  else
    A.normal = @(v) gridding_normal(op, v);
  end
  A.rhs = @(y) column(adjoint_op(op, y, 'A.rhs', 1));
  A.lsqr = @(v, mode) lsqr_product(op, v, mode);
  A.weigh = @(y) column(weigh_by(op.weights, points_values(op, y, 'A.weigh'), 0.5));
  A.image = @(v, varargin) image_of(op, v, varargin{:});
end

function [tol, weights, maps, form] = read_options(args)
  tol = [];  weights = [];  maps = [];  form = 'toeplitz';
  seen = {};
  k = 1;
  positional = {'tol', 'weights'};
  while k <= numel(args) && k <= 2 && ~ischar(args{k})
    if k == 1
      tol = args{k};
    else
      weights = args{k};
    end
    seen{end + 1} = positional{k};
    k = k + 1;
  end
  while k <= numel(args)
    name = args{k};
    if ~ischar(name) || ~isrow(name)
      fail('option', sprintf('option names must be text (argument %d)', k + 4));
    end
    name = lower(name);
    if ~any(strcmp(name, {'tol', 'weights', 'maps', 'normal'}))
      fail('option', sprintf('unknown option ''%s'' (options: tol, weights, maps, normal)', name));
    end
    if any(strcmp(name, seen))
      fail('option', sprintf('option ''%s'' given twice', name));
    end
    if k == numel(args)
      fail('option', sprintf('option ''%s'' has no value', name));
    end
    seen{end + 1} = name;
    value = args{k + 1};
    switch name
      case 'tol'
        tol = value;
      case 'weights'
        weights = value;
      case 'maps'
        maps = value;
      case 'normal'
        if ~ischar(value) || ~any(strcmpi(value, {'toeplitz', 'gridding'}))
          fail('option', 'option ''normal'' takes ''toeplitz'' or ''gridding''');
        end
        form = lower(value);
    end
    k = k + 2;
  end
end

function fail(kind, message)
  error(['gaussgrid:nufft2_operator:' kind], '%s', ['nufft2_operator: ' message]);
end

function ok = is_points(x)
  ok = (isa(x, 'double') || isa(x, 'single')) && ~issparse(x) ...
       && (isreal(x) || ~any(imag(x(:)))) && all(isfinite(x(:)));
end

function n = grid_size(n)
  if ~isnumeric(n) || ~isscalar(n) || ~isreal(n) || issparse(n) || ~(n >= 1) ...
      || n ~= fix(n) || n >= 2^31
    fail('gridSize', 'N1 and N2 must be positive integers');
  end
  n = double(n);
end

function t = class_text(x)
  t = class(x);
  if issparse(x)
    t = ['sparse ' t];
  end
end

function t = size_text(x)
  t = sprintf('%d x ', size(x));
  t = t(1:end-3);
end

% Indices 1, M, M-1, ..., M-N+2: the forward DFT read at these indices is
% M times the inverse DFT at 1..N.
function r = reversed(M, N)
  r = [1, M:-1:M-N+2];
end

% The circulant's eigenvalues, transposed (2*N1 x 2*N2) and divided by the
% grid's size, as toeplitz_apply takes them.
function lambda = toeplitz_eigenvalues(op)
  N1 = op.N1;  N2 = op.N2;
  w = op.weights;
  if isempty(w)
    w = ones(op.K, 1);
  end
  % t(d2, d1) for d2 = -N2..N2-1 and d1 = -N1..N1-1, the zero shift at
  % (N2+1, N1+1); ifftshift moves it to (1, 1), the circulant's first column.
  t = (4 * N1 * N2) ...
      * nufft2_adjoint(2 * op.xi1, 2 * op.xi2, w, 2 * N1, 2 * N2, op.args{:});
  lambda = real(fft2(ifftshift(t))).' / (4 * N1 * N2);
end

% T x for one N2 x N1 array: zero padding to 2*N2 x 2*N1, the FFT along
% the columns and along the rows, the eigenvalues, and the inverse FFT
% taken as the forward FFT read backwards (the scale is in the
% eigenvalues).  Every FFT runs along the first dimension of the full
% 2*N2 x 2*N1 array or its transpose (one shape on a square grid), which
% the host plans once and reuses, rather than along the strided second
% dimension or on arrays of changing shapes.
function z = toeplitz_apply(op, x)
  y = x;
  y(2 * op.N2, 2 * op.N1) = 0;
  y = fft(fft(y).');
  y = fft(op.lambda .* y).';
  y = fft(y);
  z = y(op.rows, op.cols);
end

function w = toeplitz_normal(op, v)
  page = op.N1 * op.N2;
  if isempty(op.maps)
    C = column_count(op, v, page, 'A.normal');
    x = reshape(double(v), op.N2, op.N1, C);
    z = zeros(op.N2, op.N1, C);
    for c = 1:C
      z(:, :, c) = toeplitz_apply(op, x(:, :, c));
    end
  else
    check_column(v, page, 'A.normal', 'a column of N1*N2 values');
    x = reshape(double(v), op.N2, op.N1);
    z = zeros(op.N2, op.N1);
    for c = 1:op.C
      S = op.maps(:, :, c);
      z = z + conj(S) .* toeplitz_apply(op, S .* x);
    end
  end
  w = z(:);
end

function w = gridding_normal(op, v)
  page = op.N1 * op.N2;
  if isempty(op.maps)
    C = column_count(op, v, page, 'A.normal');
    x = reshape(v, op.N2, op.N1, C);
  else
    check_column(v, page, 'A.normal', 'a column of N1*N2 values');
    x = op.maps .* reshape(v, op.N2, op.N1);
  end
  y = nufft2_forward(op.xi1, op.xi2, x, op.args{:});
  w = column(combine(op, adjoint_values(op, weigh_by(op.weights, y, 1))));
end

function check_data(x, name)
  if ~(isa(x, 'double') || isa(x, 'single')) || issparse(x)
    error('gaussgrid:nufft2_operator:data', ...
          'nufft2_operator: %s takes a full double or single array, got %s', name, class_text(x));
  end
end

% The number of coils C of a column of C*page values.
function C = column_count(op, v, page, name)
  check_data(v, name);
  C = numel(v) / page;
  if ~iscolumn(v) || C < 1 || C ~= fix(C)
    error('gaussgrid:nufft2_operator:size', ...
          'nufft2_operator: %s takes a column of N1*N2*C values (N1*N2 = %d), got %s', ...
          name, page, size_text(v));
  end
end

function check_column(v, n, name, what)
  check_data(v, name);
  if ~iscolumn(v) || numel(v) ~= n
    error('gaussgrid:nufft2_operator:size', ...
          'nufft2_operator: %s takes %s (%d), got %s', name, what, n, size_text(v));
  end
end

% x as the N2 x N1 x C stack A.forward transforms: N2 x N1 x C or its
% column; with maps, one image, multiplied by the maps.
function x = image_stack(op, x, name)
  check_data(x, name);
  N1 = op.N1;  N2 = op.N2;
  page = N1 * N2;
  fits = ndims(x) <= 3 && size(x, 1) == N2 && size(x, 2) == N1;
  if ~fits && iscolumn(x) && numel(x) >= page && mod(numel(x), page) == 0
    x = reshape(x, N2, N1, []);
    fits = true;
  end
  if isempty(op.maps)
    if ~fits || isempty(x)
      error('gaussgrid:nufft2_operator:size', ...
            'nufft2_operator: %s takes an N2 x N1 x C array or its column (N2 x N1 = %d x %d), got %s', ...
            name, N2, N1, size_text(x));
    end
  else
    if ~fits || size(x, 3) ~= 1
      error('gaussgrid:nufft2_operator:size', ...
            'nufft2_operator: %s takes one N2 x N1 image or its column (N2 x N1 = %d x %d), got %s', ...
            name, N2, N1, size_text(x));
    end
    x = op.maps .* x;
  end
end

% y as K x C values at the points: K x C, or a column of K*C values; with
% maps, C is the number of maps.
function y = points_values(op, y, name)
  check_data(y, name);
  K = op.K;
  if isempty(op.maps)
    if iscolumn(y) && K > 0 && mod(numel(y), K) == 0 && numel(y) > 0
      y = reshape(y, K, []);
    elseif ndims(y) ~= 2 || size(y, 1) ~= K || (K > 0 && size(y, 2) == 0)
      error('gaussgrid:nufft2_operator:size', ...
            'nufft2_operator: %s: Inconsistent size of positions and data: takes K x C values (K = %d), got %s', ...
            name, K, size_text(y));
    end
  else
    if iscolumn(y) && numel(y) == K * op.C
      y = reshape(y, K, op.C);
    elseif ndims(y) ~= 2 || size(y, 1) ~= K || size(y, 2) ~= op.C
      error('gaussgrid:nufft2_operator:size', ...
            'nufft2_operator: %s: Inconsistent size of positions and data: takes K x C values (K = %d, C = %d maps), got %s', ...
            name, K, op.C, size_text(y));
    end
  end
end

function y = forward_op(op, x)
  y = nufft2_forward(op.xi1, op.xi2, image_stack(op, x, 'A.forward'), op.args{:});
end

% The adjoint of K x C values times the weights to the given power (0: no
% weights), with the maps combined.
function x = adjoint_op(op, y, name, power)
  y = points_values(op, y, name);
  if power ~= 0
    y = weigh_by(op.weights, y, power);
  end
  x = combine(op, adjoint_values(op, y));
end

function x = adjoint_values(op, y)
  x = (op.N1 * op.N2) * nufft2_adjoint(op.xi1, op.xi2, y, op.N1, op.N2, op.args{:});
end

% sum_c conj(S_c) .* x_c with maps; x itself without.
function x = combine(op, x)
  if ~isempty(op.maps)
    x = sum(conj(op.maps) .* x, 3);
  end
end

% y (K x C) times weights .^ power on every coil.
function y = weigh_by(weights, y, power)
  if isempty(weights)
    return;
  end
  if power == 1
    y = weights .* y;
  else
    y = sqrt(weights) .* y;
  end
end

function v = column(x)
  v = x(:);
end

function x = image_of(op, v, C)
  if nargin < 3
    C = 1;
  end
  check_data(v, 'A.image');
  if ~isnumeric(C) || ~isscalar(C) || ~(C >= 1) || C ~= fix(C) ...
      || numel(v) ~= op.N1 * op.N2 * C
    error('gaussgrid:nufft2_operator:size', ...
          'nufft2_operator: A.image takes N1*N2*C values (N2 x N1 = %d x %d), got %s', ...
          op.N2, op.N1, size_text(v));
  end
  x = reshape(v, op.N2, op.N1, C);
end

function w = lsqr_product(op, v, mode)
  if ~ischar(mode)
    mode = '';
  end
  if strcmp(mode, 'notransp')
    y = forward_op(op, v);
    w = column(weigh_by(op.weights, y, 0.5));
  elseif strcmp(mode, 'transp')
    w = column(adjoint_op(op, v, 'A.lsqr', 0.5));
  else
    error('gaussgrid:nufft2_operator:mode', ...
          'nufft2_operator: mode must be ''notransp'' or ''transp''');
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

%!test
%! ## Both forms of the normal operator against the exact sums on tiny odd
%! ## and even grids, with weights and maps: the kernel's scale and index
%! ## alignment, and the real eigenvalues, which change only the doubled
%! ## grid's unpaired row and column.
%! for sz = [5 4; 4 7; 6 6]'
%!   n1 = sz(1);  n2 = sz(2);  k = 60;  C = 2;
%!   x1 = (rand (k, 1) - 0.5) * n1;  x2 = (rand (k, 1) - 0.5) * n2;
%!   w = rand (k, 1);  S = randn (n2, n1, C) + 1i * randn (n2, n1, C);
%!   [c1, r1] = meshgrid ((0:n1-1) - floor (n1/2), (0:n2-1) - floor (n2/2));
%!   E = exp (-2i * pi * (x1 * c1(:).' / n1 + x2 * r1(:).' / n2));   # k x n1*n2
%!   v = randn (n1 * n2, 1) + 1i * randn (n1 * n2, 1);
%!   exact = zeros (n1 * n2, 1);
%!   for c = 1:C
%!     s = reshape (S(:, :, c), [], 1);
%!     exact = exact + conj (s) .* (E' * (w .* (E * (s .* v))));
%!   end
%!   for form = {"toeplitz", "gridding"}
%!     A = nufft2_operator (x1, x2, n1, n2, "weights", w, "maps", S, "normal", form{1});
%!     assert (A.form, form{1});
%!     assert (norm (A.normal (v) - exact) <= 1e-10 * norm (exact));
%!   end
%! end

%!test
%! ## The positional arguments and the named options give the same operator.
%! w = rand (K, 1);  v = randn (N1 * N2, 1);
%! A = nufft2_operator (xi1, xi2, N1, N2, 1e-9, w);
%! B = nufft2_operator (xi1, xi2, N1, N2, "Weights", w, "tol", 1e-9);
%! assert (isequal (A.normal (v), B.normal (v)));
%! assert (A.tol, 1e-9);  assert (B.weights, w);

%!test
%! ## Single positions are taken as their exact double values, in both forms.
%! s1 = single (xi1);  s2 = single (xi2);  v = randn (N1 * N2, 1);
%! for form = {"toeplitz", "gridding"}
%!   A = nufft2_operator (s1, s2, N1, N2, "normal", form{1});
%!   B = nufft2_operator (double (s1), double (s2), N1, N2, "normal", form{1});
%!   assert (isequal (A.normal (v), B.normal (v)));
%! end

%!error <xi1 and xi2 must be real, finite> nufft2_operator ([1 NaN], [1 2], 4, 4)
%!error <N1 and N2 must be positive integers> nufft2_operator (1:3, 1:3, 4.5, 4)
%!error <unknown option 'map'> nufft2_operator (1:3, 1:3, 4, 4, "map", ones (4))
%!error <maps must be a finite 4 x 4 x C> nufft2_operator (1:3, 1:3, 4, 4, "maps", ones (4, 3))
%!error <A.forward takes an N2 x N1 x C array> nufft2_operator (1:3, 1:3, 8, 8).forward (randn (9, 8))

%!test
%! ## With maps: the adjoint identity of one image against C coils, and the
%! ## lsqr modes adjoint under the weights.
%! C = 3;  w = rand (K, 1);
%! S = randn (N2, N1, C) + 1i * randn (N2, N1, C);
%! A = nufft2_operator (xi1, xi2, N1, N2, "maps", S, "weights", w);
%! assert (A.coils, C);
%! x = randn (N2, N1) + 1i * randn (N2, N1);  y = randn (K, C) + 1i * randn (K, C);
%! Ax = A.forward (x);  Ay = A.adjoint (y);
%! assert (size (Ax), [K, C]);  assert (size (Ay), [N2, N1]);
%! assert (abs (Ax(:)' * y(:) - x(:)' * Ay(:)) <= 1e-10 * norm (Ax(:)) * norm (y(:)));
%! Av = A.lsqr (x(:), "notransp");  Au = A.lsqr (y(:), "transp");
%! assert (abs (Av' * y(:) - x(:)' * Au) <= 1e-10 * norm (Av) * norm (y(:)));
%! assert (A.rhs (y), reshape (A.adjoint (w .* y), [], 1), -1e-12);
