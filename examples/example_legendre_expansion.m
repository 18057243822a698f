% Expands g(x) = exp(x) * sin(3x) on [-1, 1] in orthonormal Legendre
% functions: the coefficients are a_l = integral of g * sqrt(l+1/2) * P_l,
% computed by Gauss-Legendre quadrature, and the partial sums converge fast
% for a smooth g.  legendre_nodes gives the quadrature, legendre_table the
% functions, truncated_product the (bit-reproducible) matrix products.
g = @(x) exp(x) .* sin(3 * x);
n = 40;                                    % quadrature points
[x, q] = legendre_nodes(n);                % exact up to degree 2n - 1 = 79
L = 30;
T = legendre_table(x, L);                  % n x L
a = truncated_product(T', q .* g(x), 1);   % L x 1 coefficients
% The columns are orthonormal under the rule (degrees up to 2L - 2 < 2n).
fprintf('orthonormality of the %d columns under the rule: %.1e\n', L, norm(T' * (q .* T) - eye(L)));

xs = linspace(-1, 1, 1001)';
Ts = legendre_table(xs, L);
for terms = [5, 10, 15, 20]
  % Only the first `terms` columns of Ts and entries of a take part.
  approx = truncated_product(Ts, a(1:terms), 1);
  err = max(abs(approx - g(xs)));
  fprintf('%2d terms: largest error on [-1, 1] %.1e\n', terms, err);
end
assert(err < 1e-12);
assert(norm(T' * (q .* T) - eye(L)) < 1e-13);
