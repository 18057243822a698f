function [x, w] = legendre_nodes(n)
%LEGENDRE_NODES  Gauss-Legendre quadrature nodes and weights.
%
%   [x, w] = legendre_nodes(n)
%
%   Returns the n nodes x (an n x 1 column, ascending, in (-1, 1)) and the
%   n positive weights w (n x 1) of the Gauss-Legendre rule
%
%       integral of f over [-1, 1]  ~  sum(w .* f(x)),
%
%   which is exact for every polynomial f of degree at most 2n - 1.  The
%   nodes are the zeros of the Legendre polynomial P_n, and
%   w_k = 2 / ((1 - x_k^2) P_n'(x_k)^2).  The rule is symmetric to the bit:
%   x(n+1-k) = -x(k) and w(n+1-k) = w(k); for odd n the middle node is
%   exactly 0.
%
%   Accuracy, measured against 40-digit values (all nodes of n = 1 ... 40,
%   47, 64, 77, 99 ... 102, 110, 127, 150, 200 and 1000; 42 nodes near the
%   ends, in the middle and between for n = 4321 and 1e5): every node
%   within 3 ulps of its own magnitude (so small nodes keep their relative
%   accuracy; all but one within 1), every weight within 10 ulps (median
%   1, 95% within 4).  The eigenvalue method (Golub-Welsch, eig of the
%   Jacobi matrix) is itself off by up to 3e-11 in the weights for n <= 500
%   and 1e-10 at n = 1000; its nodes agree with these to 2.1e-15.  The
%   last bits depend on the host's sin, cos and besselj, the accuracy not.
%
%   Cost: O(n) for n > 100, O(1) per node; O(n^2) below (measured here,
%   medians on a shared machine, bench/bench_legendre_nodes.m: 0.03 s at
%   n = 100, 0.014 s at 1000, 0.045 s at 1e4, 0.21 s at 1e5, 1.4 s at
%   1e6; the eigenvalue method takes 0.72 s at n = 1000 and 7.6 s at 2000).
%
%   How.  Only the nodes in (0, 1) (and 0) are computed, by their angles
%   theta (x = cos(theta)) or, where theta > pi/4, by phi = pi/2 - theta
%   (x = sin(phi)); the rest follow by symmetry.
%     n <= 100: Newton's method on the three-term recurrence, O(n) a step:
%   for x > 1/2 in theta, with P_n(1 - u), u = 2 sin(theta/2)^2, from the
%   recurrence for the differences P_l - P_(l-1) (no digits lost near 1);
%   below in x itself.  The weights come from the derivative P_n' at the
%   node, by the same recurrences in double-double arithmetic (pairs of
%   doubles), which keeps them to a few ulps (in plain double precision
%   they were up to 73 ulps off at n = 100).
%     n > 100: Newton's method on asymptotic expansions of P_n(cos(theta)),
%   derived here from its differential equation, O(1) a node.  Inside,
%   where (n + 1/2) sin(theta) >= 30, the expansion in cosines
%       P_n(cos(theta)) = C_n sum_m h_m cos((n+m+1/2) theta - (m+1/2) pi/2)
%                                     / (2 sin(theta))^(m+1/2),
%   30 terms, C_n = (2/sqrt(pi)) Gamma(n+1)/Gamma(n+3/2) by its series in
%   1/n.  Near the ends, the expansion in Bessel functions of
%   (n + 1/2) theta, P_n(cos(theta)) = sqrt(theta/sin(theta)) (a J_0 + b J_0'),
%   with a and b power series in theta to order (n + 1/2)^-6, computed
%   from the differential equation; J_0 and J_1 come from besselj.
%
%   Argument
%     n   the number of nodes: a real numeric scalar, a whole number of at
%         least 1 (up to 2^31 - 1; memory grows as n).
%
%   Errors, each with the identifier gaussgrid:legendre_nodes:<kind>:
%     missingArgument  argument n is missing; input format:
%                        [x, w] = legendre_nodes(n)
%     badType          n must be a real numeric scalar (got a m x n c array)
%     badCount         n must be a whole number of at least 1 (got v)
%     tooLarge         n = v is too large; at most 2147483647 nodes are
%                        supported
%
%   Example: expansion in orthonormal Legendre functions
%     g = @(x) exp(x) .* sin(3 * x);
%     [x, w] = legendre_nodes(40);             % exact to degree 79
%     T = legendre_table(x, 30);               % 40 x 30: sqrt(l+1/2) P_l(x)
%     a = truncated_product(T', w .* g(x), 1); % coefficients a_l = <g, T_l>
%     xs = linspace(-1, 1, 1001)';
%     approx = truncated_product(legendre_table(xs, 30), a, 1);
%     max(abs(approx - g(xs)))                 % about 6e-15
%     norm(T(:, 1:20)' * (w .* T(:, 1:20)) - eye(20))   % about 1e-14
%   examples/example_legendre_expansion.m prints the error against the
%   number of terms.
%
%   See also legendre_table, truncated_product.

  if nargin < 1
    error('gaussgrid:legendre_nodes:missingArgument', ...
          'legendre_nodes: argument n is missing; input format: [x, w] = legendre_nodes(n)');
  end
  if ~(isnumeric(n) || islogical(n)) || ~isscalar(n) || ~isreal(n) || issparse(n)
    error('gaussgrid:legendre_nodes:badType', ...
          'legendre_nodes: n must be a real numeric scalar (got a %s %s array)', ...
          size_text(n), class(n));
  end
  n = double(n);
  if ~isfinite(n) || n ~= fix(n) || n < 1
    error('gaussgrid:legendre_nodes:badCount', ...
          'legendre_nodes: n must be a whole number of at least 1 (got %g)', n);
  end
  if n > 2^31 - 1
    error('gaussgrid:legendre_nodes:tooLarge', ...
          'legendre_nodes: n = %g is too large; at most 2147483647 nodes are supported', n);
  end

  % The nodes in (0, 1] and the middle one, by their angles theta
  % (x = cos(theta)), from the one nearest 1 inwards; the others follow by
  % symmetry, x(n+1-k) = -x(k) with the same weight.
  h = ceil(n / 2);
  k = (1:h)';
  theta0 = (4 * k - 1) * pi / (4 * n + 2);
  if n <= RECURRENCE_LIMIT
    [xh, wh] = by_recurrence(n, theta0);
  else
    [xh, wh] = by_expansions(n, theta0);
  end
  m = floor(n / 2);
  if mod(n, 2) == 1
    middle = {0; wh(h)};      % the node is exactly 0: P_n is odd
  else
    middle = {zeros(0, 1); zeros(0, 1)};
  end
  x = [-xh(1:m); middle{1}; flipud(xh(1:m))];
  w = [wh(1:m); middle{2}; flipud(wh(1:m))];
end

% Up to this n every node is found by Newton's method on the three-term
% recurrence, O(n) a step and O(n^2) in all; above it the expansions take
% O(1) a node.
function n = RECURRENCE_LIMIT()
  n = 100;
end

% Newton's method on the recurrence for the nodes at the angles theta0
% (first guesses).  Nodes with x > 1/2 are solved for their angle, with
% P_n evaluated from u = 1 - x = 2 sin(theta/2)^2 by the recurrence
% rewritten for the differences D_l = P_l - P_(l-1), so that neither the
% node nor 1 - x^2 = sin(theta)^2 loses digits near 1; the others are
% solved for x by the plain recurrence, which keeps the relative accuracy
% of small nodes.
function [x, w] = by_recurrence(n, theta0)
  x = zeros(size(theta0));
  w = x;
  near = cos(theta0) > 0.5;
  % Angles.
  t = theta0(near) + cot(theta0(near)) / (8 * n^2);
  for step = 1:30
    u = 2 * sin(t / 2).^2;
    [p, d] = recurrence_near_one(n, u);
    dp = n * (d - u .* p) ./ sin(t);      % dP_n/dtheta
    dt = p ./ dp;
    t = t - dt;
    if all(abs(dt) <= 4 * eps * t)
      break;
    end
  end
  % The weights 2 / (dP_n/dtheta)^2, dP_n/dtheta = n (D_n - u P_n) /
  % sin(theta), in double-double arithmetic: the derivative barely moves
  % with the last bits of the node (unlike P_(n-1) alone), and the plain
  % recurrence costs the weights up to 73 ulps at n = 100.
  u = 2 * sin(t / 2).^2;
  e = derivative_near_one_exact(n, u);
  x(near) = cos(t);
  w(near) = 2 * (sin(t) ./ (n * e)).^2;
  % Values.
  y = (1 - 1 / (8 * n^2) + 1 / (8 * n^3)) * cos(theta0(~near));
  for step = 1:30
    [p, q] = recurrence(n, y);
    dp = n * (q - y .* p) ./ ((1 - y) .* (1 + y));
    dy = p ./ dp;
    y = y - dy;
    if all(abs(dy) <= 4 * eps * abs(y))
      break;
    end
  end
  e = derivative_exact(n, y);
  x(~near) = y;
  w(~near) = 2 * (1 - y) .* (1 + y) ./ (n * e).^2;
end

% P_n(x) and P_(n-1)(x) by Bonnet's recurrence.
function [p, q] = recurrence(n, x)
  q = ones(size(x));
  p = x;
  for l = 1:n-1
    r = ((2 * l + 1) * x .* p - l * q) / (l + 1);
    q = p;
    p = r;
  end
end

% P_n(1 - u) and D_n = P_n - P_(n-1) by the recurrence for the differences:
% (l+1) D_(l+1) = l D_l - (2l+1) u P_l,  P_(l+1) = P_l + D_(l+1).
function [p, d] = recurrence_near_one(n, u)
  p = 1 - u;
  d = -u;
  for l = 1:n-1
    d = (l * d - (2 * l + 1) * u .* p) / (l + 1);
    p = p + d;
  end
end

% (1 - x^2) P_n'(x) / n = P_(n-1)(x) - x P_n(x) in double-double
% arithmetic (pairs {hi, lo}).
function e = derivative_exact(n, x)
  q = {ones(size(x)), zeros(size(x))};
  p = {x, zeros(size(x))};
  for l = 1:n-1
    r = dd_div(dd_add(dd_mul(dd_scale(p, 2 * l + 1), x), dd_scale(q, -l)), l + 1);
    q = p;
    p = r;
  end
  e = dd_add(q, dd_scale(dd_mul(p, x), -1));
  e = e{1} + e{2};
end

% The same at x = 1 - u from the difference recurrence: D_n - u P_n.
function e = derivative_near_one_exact(n, u)
  [s, e] = two_sum(ones(size(u)), -u);
  p = {s, e};                                      % 1 - u, exactly
  d = {-u, zeros(size(u))};
  for l = 1:n-1
    d = dd_div(dd_add(dd_scale(d, l), dd_scale(dd_mul(p, u), -(2 * l + 1))), l + 1);
    p = dd_add(p, d);
  end
  e = dd_add(d, dd_scale(dd_mul(p, u), -1));
  e = e{1} + e{2};
end

% Error-free sums and products (products by Dekker's splitting, so no
% fused multiply-add is assumed) and the double-double operations on them.
function [s, e] = two_sum(a, b)
  s = a + b;
  v = s - a;
  e = (a - (s - v)) + (b - v);
end

function [p, e] = two_prod(a, b)
  p = a .* b;
  c = 134217729 * a;  ah = c - (c - a);  al = a - ah;
  c = 134217729 * b;  bh = c - (c - b);  bl = b - bh;
  e = ((ah .* bh - p) + ah .* bl + al .* bh) + al .* bl;
end

function c = dd_add(a, b)
  [s, e] = two_sum(a{1}, b{1});
  e = e + (a{2} + b{2});
  [s, e] = two_sum(s, e);
  c = {s, e};
end

% a times a double array b.
function c = dd_mul(a, b)
  [p, e] = two_prod(a{1}, b);
  e = e + a{2} .* b;
  [p, e] = two_sum(p, e);
  c = {p, e};
end

% a times an integer k (exact in double).
function c = dd_scale(a, k)
  c = dd_mul(a, k * ones(size(a{1})));
end

% a divided by an integer k.
function c = dd_div(a, k)
  q1 = a{1} / k;
  [p, e] = two_prod(q1, k * ones(size(q1)));
  r = ((a{1} - p) - e) + a{2};
  q2 = r / k;
  [s, e] = two_sum(q1, q2);
  c = {s, e};
end

% Large n: the nodes whose angle theta has (n + 1/2) sin(theta) >= 30
% by Newton's method on the interior expansion of P_n(cos(theta)) in
% cosines, the others by Newton's method on its expansion in Bessel
% functions; both cost O(1) a node.
function [x, w] = by_expansions(n, theta0)
  x = zeros(size(theta0));
  w = x;
  rho = n + 0.5;
  edge = rho * sin(theta0) < 30;
  [x(edge), w(edge)] = near_the_ends(n, nnz(edge));
  % The interior in blocks, so that the nodes x terms tables stay small;
  % the last node of an odd n is the middle one, phi = 0.
  middle = false(size(theta0));
  middle(end) = mod(n, 2) == 1;
  inner = find(~edge);
  block = 4096;
  for first = 1:block:numel(inner)
    b = inner(first:min(first + block - 1, end));
    [x(b), w(b)] = inside(n, theta0(b), middle(b));
  end
end

% The interior expansion (a convergent series for pi/6 < theta < 5 pi/6,
% asymptotic outside):
%   P_n(cos(theta)) = C_n sum_m h_m cos(alpha_m) / (2 sin(theta))^(m+1/2),
%   alpha_m = (n+m+1/2) theta - (m+1/2) pi/2,  h_0 = 1,
%   h_m = h_(m-1) (m-1/2)^2 / (m (n+m+1/2)),
%   C_n = (2/sqrt(pi)) Gamma(n+1)/Gamma(n+3/2).
% The ratio of consecutive terms is about m / (2 (n+1/2) sin(theta)), so
% where (n+1/2) sin(theta) >= 30 the first 30 terms reach rounding.
% Nodes with theta < pi/4 are solved for theta, the others for
% phi = pi/2 - theta (x = sin(phi)): the phase then stays below
% (n+1/2) pi/4 and is exact to a relative rounding of the unknown, and a
% node near 0 keeps its relative accuracy.  The quarter turns are taken
% apart exactly (by n and m modulo 4) instead of subtracting a rounded pi/2.
% At a node, dP_n/dtheta = C_n f' and the weight is 2 / (dP_n/dtheta)^2.
function [x, w] = inside(n, theta0, middle)
  terms = 30;
  m = 0:terms-1;
  rho = n + 0.5 + m;                                % n + m + 1/2
  hm = cumprod([1, ((m(2:end) - 0.5).^2) ./ (m(2:end) .* rho(2:end))]);
  x = zeros(size(theta0));
  w = x;
  % C_n^2 / 2 from Gamma(n+1)/Gamma(n+1/2) = sqrt(n) S(1/n):
  %   C_n = (2/sqrt(pi)) sqrt(n) S / (n + 1/2).
  scale = 2 / pi * n * gamma_ratio(n)^2 / (n + 0.5)^2;   % C_n^2 / 2
  by_theta = theta0 < pi / 4;
  % Angles theta.
  t = theta0(by_theta) + cot(theta0(by_theta)) / (8 * n^2);
  for step = 1:10
    [f, df] = series_theta(t, hm, rho, m);
    dt = f ./ df;
    t = t - dt;
    if all(abs(dt) <= 2 * eps * t)
      break;
    end
  end
  [~, df] = series_theta(t, hm, rho, m);
  x(by_theta) = cos(t);
  w(by_theta) = 1 ./ (scale * df.^2);
  % Angles phi = pi/2 - theta; the middle node of an odd n is phi = 0,
  % where f vanishes exactly and Newton's method stays.
  phi = pi / 2 - theta0(~by_theta) - cot(theta0(~by_theta)) / (8 * n^2);
  phi(middle(~by_theta)) = 0;
  for step = 1:10
    [f, df] = series_phi(phi, hm, rho, m, n);
    dp = f ./ df;
    phi = phi - dp;
    if all(abs(dp) <= 2 * eps * abs(phi))
      break;
    end
  end
  [~, df] = series_phi(phi, hm, rho, m, n);
  x(~by_theta) = sin(phi);
  w(~by_theta) = 1 ./ (scale * df.^2);
end

% Gamma(n+1) / (sqrt(n) Gamma(n+1/2)) by its asymptotic series (n >= 100:
% the first omitted term is below 1e-17).
function s = gamma_ratio(n)
  c = [1, 1/8, 1/128, -5/1024, -21/32768, 399/262144, 869/4194304];
  s = polyval(fliplr(c), 1 / n);
end

% f = sum_m h_m cos(alpha_m) (2 sin t)^-(m+1/2) and f' = df/dt, with
% cos(alpha_m) = (c_m + s_m)/sqrt(2), sin(alpha_m) = (s_m - c_m)/sqrt(2),
% c_m = cos(y - m pi/2), s_m = sin(y - m pi/2), y = (n+m+1/2) t.
function [f, df] = series_theta(t, hm, rho, m)
  y = t * rho;                                    % nodes x terms
  [c, s] = quarter_turns(cos(y), sin(y), mod(m, 4));
  ca = (c + s) / sqrt(2);
  sa = (s - c) / sqrt(2);
  two_sin = 2 * sin(t);
  power = two_sin .^ -(m + 0.5);
  f = (ca .* power) * hm';
  df = ((-sa .* rho) .* power - ca .* (m + 0.5) .* (2 * cos(t)) .* power ./ two_sin) * hm';
end

% The same in phi = pi/2 - theta: alpha_m = n pi/2 - (n+m+1/2) phi and
% 2 sin(theta) = 2 cos(phi); f' = df/dphi.
function [f, df] = series_phi(phi, hm, rho, m, n)
  y = phi * rho;
  cy = cos(y);
  sy = sin(y);
  % cos(n pi/2 - y) = a cos(y) + b sin(y), exactly.
  turns = [1 0; 0 1; -1 0; 0 -1];
  ab = turns(mod(n, 4) + 1, :);
  ca = ab(1) * cy + ab(2) * sy;
  sa = ab(2) * cy - ab(1) * sy;                   % sin(n pi/2 - y)
  two_cos = 2 * cos(phi);
  power = two_cos .^ -(m + 0.5);
  f = (ca .* power) * hm';
  df = ((sa .* rho) .* power + ca .* (m + 0.5) .* (2 * sin(phi)) .* power ./ two_cos) * hm';
end

% cos(y - q pi/2) and sin(y - q pi/2) for q = 0..3 (per column).
function [c, s] = quarter_turns(cy, sy, q)
  c = cy .* (q == 0) + sy .* (q == 1) - cy .* (q == 2) - sy .* (q == 3);
  s = sy .* (q == 0) - cy .* (q == 1) - sy .* (q == 2) + cy .* (q == 3);
end

% Near the ends, where (n+1/2) sin(theta) < 30, the expansion in Bessel
% functions of rho theta, rho = n + 1/2:
%   P_n(cos(theta)) = sqrt(theta / sin(theta)) g(theta),
%   g = a(theta) J_0(rho theta) + b(theta) d/dtheta J_0(rho theta),
%   a = 1 + a_1/rho^2 + a_2/rho^4 + ...,  b = b_0/rho^2 + b_1/rho^4 + ...
% u = sqrt(sin(theta)) P_n(cos(theta)) solves
%   u'' + (rho^2 + 1/(4 sin(theta)^2)) u = 0,
% so g solves g'' + g'/theta + (rho^2 + psi) g = 0 with
% psi = (1/sin(theta)^2 - 1/theta^2)/4, analytic on |theta| < pi.  Equating
% the coefficients of J_0 and of its derivative gives, power by power of
% rho^-2 (all of them regular at 0, a_s(0) = 0 for s >= 1: P_n(1) = 1),
%   b_s' = (a_s'' + a_s'/theta + psi a_s) / 2,
%   a_(s+1)' = -(b_s'' - b_s'/theta + b_s/theta^2 + psi b_s) / 2,
% which are solved here as power series in theta (b_0 = (1 - theta
% cot(theta)) / (8 theta), the classical first correction).  For
% theta <= 30/rho, each order gains about (theta/rho)^2 <= (30/rho^2)^2;
% orders up to rho^-6 are kept.  At a node,
% dP_n/dtheta = sqrt(theta/sin(theta)) g' and w = 2 sin(theta) / (theta g'^2).
function [x, w] = near_the_ends(n, count)
  [A, B] = bessel_coefficients();
  rho = n + 0.5;
  k = (1:count)';
  % McMahon's expansion of the zeros of J_0, then the first correction.
  beta = (k - 0.25) * pi;
  j0 = beta + 1 ./ (8 * beta) - 31 ./ (384 * beta.^3) + 3779 ./ (15360 * beta.^5);
  t = j0 / rho;
  t = t + (t .* cot(t) - 1) ./ (8 * t * rho^2);
  for step = 1:10
    [g, dg] = bessel_form(t, rho, A, B);
    dt = g ./ dg;
    t = t - dt;
    if all(abs(dt) <= 2 * eps * t)
      break;
    end
  end
  [~, dg] = bessel_form(t, rho, A, B);
  x = cos(t);
  w = 2 * sin(t) ./ (t .* dg.^2);
end

% g and dg/dtheta from the series a_s (A(s+1, :)) and b_s (B(s+1, :)),
% coefficients of theta^0, theta^1, ...:
%   g' = (a' - rho^2 b) J_0 + (a + b' - b/theta) d/dtheta J_0,
% d/dtheta J_0(rho theta) = -rho J_1(rho theta).
function [g, dg] = bessel_form(t, rho, A, B)
  orders = size(A, 1);
  r2 = rho^-2;
  a = 1;  da = 0;  rb = 0;  db = 0;  bt = 0;        % rb = rho^2 b, bt = b/theta
  for s = 1:orders
    f = r2^(s - 1);
    if s > 1
      a = a + f * series(A(s, :), t, 0);
      da = da + f * series(A(s, :), t, 1);
    end
    rb = rb + f * series(B(s, :), t, 0);
    db = db + f * r2 * series(B(s, :), t, 1);
    bt = bt + f * r2 * series(B(s, :), t, -1);
  end
  z = rho * t;
  J0 = besselj(0, z);
  J1 = besselj(1, z);
  g = a .* J0 - (rb / rho) .* J1;
  dg = (da - rb) .* J0 - rho * (a + db - bt) .* J1;
end

% sum_j c(j+1) t^j (d = 0), its derivative (d = 1), or sum_j c(j+1) t^(j-1)
% (d = -1, for a series without a constant term).
function v = series(c, t, d)
  j = 0:numel(c)-1;
  if d == 1
    c = c(2:end) .* j(2:end);
  elseif d == -1
    c = c(2:end);
  end
  v = polyval(fliplr(c), t);
end

% The power series of a_s and b_s, s = 0..3, to degree 30, from that of psi.
function [A, B] = bessel_coefficients()
  persistent stored
  if isempty(stored)
    D = 30;
    % 1/sin(t)^2 - 1/t^2 = (t^2 - sin(t)^2) / (t^2 sin(t)^2), a series in
    % t^2 by division: sin(t)^2 = sum_(i>=1) (-1)^(i+1) 2^(2i-1) t^(2i)/(2i)!.
    i = 0:D/2;
    num = (-1).^i .* 2.^(2*i+3) ./ factorial(2*i+4);
    den = (-1).^i .* 2.^(2*i+1) ./ factorial(2*i+2);
    q = zeros(size(i));
    for e = 1:numel(i)
      q(e) = (num(e) - sum(den(2:e) .* q(e-1:-1:1))) / den(1);
    end
    psi = zeros(1, D + 1);
    psi(1:2:end) = q / 4;
    j = 0:D;
    A = zeros(4, D + 1);
    B = zeros(4, D + 1);
    A(1, 1) = 1;
    for s = 1:4
      % b_s' = (a_s'' + a_s'/t + psi a_s)/2, where a_s'' + a_s'/t has
      % coefficient j^2 a_j at t^(j-2).
      L = [A(s, 3:end) .* j(3:end).^2, 0, 0];
      B(s, :) = integral_of((L + product(psi, A(s, :))) / 2);
      if s < 4
        % a_(s+1)' = -(b'' - b'/t + b/t^2 + psi b)/2, where the first three
        % give (j-1)^2 b_j at t^(j-2).
        L = [B(s, 3:end) .* (j(3:end) - 1).^2, 0, 0];
        A(s + 1, :) = integral_of(-(L + product(psi, B(s, :))) / 2);
      end
    end
    stored = {A, B};
  end
  [A, B] = stored{:};
end

function c = product(a, b)
  c = conv(a, b);
  c = c(1:numel(a));
end

function c = integral_of(d)
  c = [0, d(1:end-1) ./ (1:numel(d)-1)];
end

function s = size_text(a)
  s = sprintf('%d x ', size(a));
  s = s(1:end-3);
end

%!assert (legendre_nodes (1), 0)
%!test
%! ## The small rules in closed form.
%! [x, w] = legendre_nodes (1);
%! assert (w, 2);
%! [x, w] = legendre_nodes (2);
%! assert (x, [-1; 1] / sqrt (3), eps);
%! assert (w, [1; 1], 2 * eps);
%! [x, w] = legendre_nodes (3);
%! assert (x, [-sqrt(0.6); 0; sqrt(0.6)], eps);
%! assert (w, [5; 8; 5] / 9, 2 * eps);

%!test
%! ## Against 40-digit values (nodes near 1, in between and in the middle),
%! ## on the recurrence (n = 100) and on both expansions (101, 1000, 1e5):
%! ## nodes within 2 ulps, weights within 16.
%! ref = {
%!   100,    1,     0.999713726773441233678228469342,  0.00073463449050567173040632065833
%!   100,    50,    0.0156289844215430828722166999974, 0.0312554234538633569476424743862
%!   101,    1,     0.999719339529770275768398605056,  0.000720231706401863701765546133088
%!   1000,   1,     0.999997111298075510569876290252,  7.41333841643207151747683163123e-6
%!   1000,   3,     0.99996259414836015326946107797,   2.71146065652058569864045207459e-5
%!   1000,   500,   0.00157001048008319382900502304212, 0.00314001838018286778699593923581
%!   100000, 1,     0.999999999710843593440300295087,  7.42068716358471802121907270159e-10
%!   100000, 2,     0.999999998476452118733363502375,  1.72739471865259682345676475956e-9
%!   100000, 50000, 0.0000157078847276830225619475515559, 0.0000314157694527822274914244431478
%! };
%! for c = 1:rows (ref)
%!   [n, k, xr, wr] = ref{c, :};
%!   [x, w] = legendre_nodes (n);
%!   assert (abs (x(n+1-k) - xr) <= 2 * eps (xr), 'n = %d, node %d', n, k);
%!   assert (abs (w(n+1-k) - wr) <= 16 * eps (wr), 'n = %d, weight %d', n, k);
%! end

%!test
%! ## Against the eigenvalue method: nodes to 1e-14, weights to the
%! ## method's own error (3e-11 at n = 500).
%! for n = [1 2 3 4 7 16 33 64 99 100 101 102 128 255 500]
%!   b = (1:n-1) ./ sqrt (4 * (1:n-1).^2 - 1);
%!   [V, D] = eig (diag (b, 1) + diag (b, -1));
%!   [xg, i] = sort (diag (D));
%!   wg = 2 * V(1, i)'.^2;
%!   [x, w] = legendre_nodes (n);
%!   assert (size (x), [n, 1]);
%!   assert (size (w), [n, 1]);
%!   assert (max (abs (x - xg)) < 1e-14, 'n = %d', n);
%!   assert (max (abs (w - wg) ./ wg) < 1e-10, 'n = %d', n);
%! end

%!test
%! ## Exact on degree 2n - 1 and not on 2n: the orthonormal Legendre
%! ## functions integrate to sqrt(2) (degree 0) and 0; symmetric to the
%! ## bit, ascending, weights positive and summing to 2.
%! for n = [1 2 5 20 100 101 157 1000]
%!   [x, w] = legendre_nodes (n);
%!   T = legendre_table (x, 2 * n + 1);
%!   s = w' * T;
%!   assert (abs (s(1) - sqrt (2)) < 4 * eps);
%!   assert (max (abs (s(2:2*n))) < 1e-14 * sqrt (n), 'n = %d', n);
%!   assert (abs (s(2*n + 1)) > 1e-3, 'n = %d', n);
%!   assert (isequal (x, -flipud (x)) && isequal (w, flipud (w)));
%!   assert (issorted (x) && all (w > 0) && abs (sum (w) - 2) < 1e-14);
%! end
%! ## Large rules, whose interior goes in several blocks: strictly
%! ## ascending, one zero for odd n, the moments of degree 0 to 40.
%! for n = [10001 20000]
%!   [x, w] = legendre_nodes (n);
%!   assert (all (diff (x) > 0) && nnz (x == 0) == mod (n, 2));
%!   assert (isequal (x, -flipud (x)) && isequal (w, flipud (w)));
%!   d = 0:2:40;
%!   assert (max (abs ((w' * x.^d) - 2 ./ (d + 1))) < 1e-13, 'n = %d', n);
%! end

%!test
%! ## Refusals, each with its identifier.
%! cases = {
%!   {},             'missingArgument'
%!   {'a'},          'badType'
%!   {{3}},          'badType'
%!   {[2 3]},        'badType'
%!   {3i},           'badType'
%!   {0},            'badCount'
%!   {-1},           'badCount'
%!   {2.5},          'badCount'
%!   {NaN},          'badCount'
%!   {Inf},          'badCount'
%!   {2^31},         'tooLarge'
%! };
%! for c = 1:rows (cases)
%!   try
%!     legendre_nodes (cases{c, 1}{:});
%!     error ('case %d: no error', c);
%!   catch err
%!     assert (err.identifier, ['gaussgrid:legendre_nodes:' cases{c, 2}]);
%!     assert (strncmp (err.message, 'legendre_nodes: ', 16));
%!   end
%! end
