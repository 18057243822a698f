function F = direct_adjoint(x1, x2, d, N1, N2)
  % The exact adjoint sum F(r, c) = 1/(N1 N2) sum_k d_k exp(+2 pi i (j x2_k/N2 + i x1_k/N1)),
  % j = r - floor(N2/2), i = c - floor(N1/2).
  [c, r] = meshgrid((0:N1-1) - floor(N1/2), (0:N2-1) - floor(N2/2));
  x1 = residue(x1(:), N1);  x2 = residue(x2(:), N2);
  F = zeros(N2, N1);
  for k = 1:numel(d)
    F = F + d(k) * exp(2i*pi*(r*x2(k)/N2 + c*x1(k)/N1));
  end
  F = F / (N1*N2);
end
